// The drive helper's protocol: the frames an unprivileged program and the privileged drive
// helper exchange over a pair of pipes. Every frame is a 4-byte length (little-endian) and that
// many payload bytes; the payload's first byte names the message. The program sends one request
// and reads its one reply before the next; the helper greets first.
//
//   Requests (program -> helper)
//     0x01 Scan     -
//     0x02 Open     path (1..255 bytes, no zero byte)
//     0x03 Execute  handle u32, CDB 12 bytes, direction u8 (0 in, 1 out), length u32
//                   (<= 16384), time-out u16 seconds, data out (length bytes when out)
//     0x04 Close    handle u32
//     0x05 OpenExclusive  path, as Open; the device is opened for this program alone (a flash)
//   Replies (helper -> program)
//     0x80 Ready    version u8, flags u8 (1: may write to drives,    (greeting, unasked)
//                   2: the drives are simulated)
//     0x81 Drives   count u8, per drive: letter, haId, target, lun u8, path length u8, path
//     0x82 Opened   handle u32 (0: not opened), error code u32
//     0x83 Executed delivered u8, status u8, sense key byte u8, asc u8, ascq u8,
//                   error code u32, data in (when in: the bytes the drive transferred, at most
//                   length; the program takes the rest as zero)
//     0x84 Closed   -
//     0xFF Refused  reason u8, text
//
// Execute passes only the commands of the allow-list (CommandAllowList.h); those that change the
// drive only under a handle opened with OpenExclusive. Anything else is Refused, naming the
// operation code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "drive/Transport.h"

namespace fwpak::drive::helper {

// 2: the allow-list, and data in cut to what the drive transferred.
inline constexpr uint8_t kProtocolVersion = 2;
inline constexpr uint8_t kReadyMayWrite = 1;
inline constexpr uint8_t kReadySimulated = 2;

// The most data one command moves: the program's largest transfer is one 16384-byte block.
inline constexpr uint32_t kMaxTransferLength = 16384;
inline constexpr std::size_t kMaxPathLength = 255;
inline constexpr std::size_t kFrameLengthSize = 4;
// The longest payload either side accepts: an Execute request with a full block, with room.
inline constexpr uint32_t kMaxPayloadLength = kMaxTransferLength + 64;
// Devices one helper keeps open at once (the window has 24 slots).
inline constexpr std::size_t kMaxOpenDevices = 24;

enum class RequestType : uint8_t {
    Scan = 0x01,
    Open = 0x02,
    Execute = 0x03,
    Close = 0x04,
    OpenExclusive = 0x05,
};

enum class ReplyType : uint8_t {
    Ready = 0x80,
    Drives = 0x81,
    Opened = 0x82,
    Executed = 0x83,
    Closed = 0x84,
    Refused = 0xFF,
};

// Why the helper refused a request.
enum class Refusal : uint8_t {
    None = 0,
    Malformed = 1,          // not a request of this protocol
    NotAnOpticalDrive = 2,  // the path is not one the helper's own scan found
    LengthOverCap = 3,      // more than kMaxTransferLength bytes
    UnknownHandle = 4,      // no device open under that handle
    TooManyOpen = 5,        // kMaxOpenDevices are open already
    FrameTooLong = 6,       // the length prefix exceeds kMaxPayloadLength; the helper ends
    CommandNotAllowed = 7,  // a command (or a form of it) that the program never sends
    NotExclusive = 8,       // a command that changes the drive, on a device opened shared
};

// The program's own error codes for what happens between it and the helper.
inline constexpr uint32_t kErrorHelperGone = 0xE0000101;  // the helper ended or answered nonsense
inline constexpr uint32_t kErrorHelperRefused = 0xE0000102;  // the helper refused the request

struct Request {
    RequestType type = RequestType::Scan;
    std::string path;     // Open, OpenExclusive
    uint32_t handle = 0;  // Execute, Close
    std::array<uint8_t, 12> cdb{};
    DataDirection direction = DataDirection::In;
    uint32_t length = 0;
    uint16_t timeoutSeconds = 0;
    std::span<const uint8_t> dataOut;  // Execute out: exactly `length` bytes of the payload
};

inline Request RequestOf(RequestType type, uint32_t handle = 0) {
    Request request;
    request.type = type;
    request.handle = handle;
    return request;
}

}  // namespace fwpak::drive::helper
