// State that every device of one drive collection shares: the transport, the registered data
// buffer, the command time-out and the message flags.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "drive/Transport.h"

namespace fwpak::drive {

// How the channel shows its own messages.
class DriveMessages {
  public:
    virtual ~DriveMessages() = default;
    virtual void ShowMessage(const std::string& text) = 0;   // plain message, OK button
    virtual void ShowErrorBox(const std::string& text) = 0;  // error icon, OK button
};

// Open results of a device construction.
inline constexpr uint8_t kOpenOk = 0x00;
inline constexpr uint8_t kOpenSupportInfoFailed = 0x60;
inline constexpr uint8_t kOpenEntryMissing = 0x61;
inline constexpr uint8_t kOpenLibraryMissing = 0x62;
inline constexpr uint8_t kOpenDeviceFailed = 0x63;

// The class-wide state under the names the drive's contract gives it (the registered data
// buffer under the names of its accessors). The project's own fields, the services it runs on,
// are camelCase like those of every other struct.
struct ChannelState {
    ChannelState(Transport& t, DriveMessages& m) : transport(t), messages(m) {}
    ChannelState(const ChannelState&) = delete;
    ChannelState& operator=(const ChannelState&) = delete;

    static constexpr uint32_t kDefaultBufferSize = 2352;
    static constexpr uint32_t kInquiryBufferSize = 256;

    Transport& transport;
    DriveMessages& messages;

    bool PassThrough = false;
    bool ShowErrors = false;
    bool UseInquiryBuffer = false;
    uint16_t OpenCount = 0;
    uint16_t Timeout = 60;
    uint8_t OpenResult = kOpenOk;

    std::array<uint8_t, kInquiryBufferSize> InquiryBuffer{};
    std::array<uint8_t, kDefaultBufferSize> DefaultBuffer{};
    uint8_t* DataBuffer = DefaultBuffer.data();
    uint32_t DataBufferLength = kDefaultBufferSize;

    std::string MessageText;
};

}  // namespace fwpak::drive
