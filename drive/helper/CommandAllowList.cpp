#include "drive/helper/CommandAllowList.h"

#include <cstdio>

namespace fwpak::drive::helper {

namespace {

using Cdb = std::array<uint8_t, 12>;

constexpr uint8_t kTestUnitReady = 0x00;
constexpr uint8_t kInquiry = 0x12;
constexpr uint8_t kStartStopUnit = 0x1B;
constexpr uint8_t kWriteBuffer = 0x3B;
constexpr uint8_t kReadBuffer = 0x3C;
constexpr uint8_t kStopPlayScan = 0x4E;
constexpr uint8_t kReadCd = 0xBE;
constexpr uint8_t kVendor = 0xDF;

// START STOP UNIT's byte 4: load the disc and start, or stop the disc. An eject is not sent.
constexpr uint8_t kStartAndLoad = 0x03;
constexpr uint8_t kStop = 0x00;

// The buffer protocol: WRITE BUFFER mode 5, READ BUFFER mode 1, buffer 1; byte 9 the control.
constexpr uint8_t kWriteMode = 0x05;
constexpr uint8_t kReadMode = 0x01;
constexpr uint8_t kBufferId = 0x01;
constexpr uint8_t kControlData = 0x00;
constexpr uint8_t kControlProfile = 0x7F;
constexpr uint8_t kControlBurn = 0x80;
constexpr uint8_t kControlBurnAll = 0xA0;
constexpr uint32_t kBurnReplyLength = 16;

// The vendor command's byte 1, and the flash id's answer. The vendor command's other forms,
// the E2 byte write (0A) among them, are never sent by the program and pass no more.
constexpr uint8_t kReadFlashId = 0x11;
constexpr uint32_t kFlashIdLength = 128;

// The disc probe: READ CD of one block at address 16 (bytes 2-5), user data only, 8 bytes
// taken.
constexpr Cdb kDiscProbe{0xBE, 0, 0, 0, 0, 0x10, 0, 0, 0x01, 0x10, 0, 0};
constexpr uint32_t kDiscProbeLength = 8;

constexpr CommandCheck kRefused{CommandVerdict::Refused, false};
constexpr CommandCheck kAllowed{CommandVerdict::Allowed, true};
constexpr CommandCheck kExclusive{CommandVerdict::ExclusiveOnly, true};

// True when the bytes from `first` to `last` (inclusive) are all zero.
bool ZeroFrom(const Cdb& cdb, std::size_t first, std::size_t last = 11) {
    for (std::size_t i = first; i <= last; ++i) {
        if (cdb[i] != 0) return false;
    }
    return true;
}

uint32_t Field24(const Cdb& cdb, std::size_t at) {
    return static_cast<uint32_t>(cdb[at]) << 16 | static_cast<uint32_t>(cdb[at + 1]) << 8 |
           cdb[at + 2];
}

bool NoData(DataDirection direction, uint32_t length) {
    (void)direction;  // a command without data names no direction
    return length == 0;
}

CommandCheck WriteBuffer(const Cdb& cdb, DataDirection direction, uint32_t length) {
    if (cdb[1] != kWriteMode || cdb[2] != kBufferId || !ZeroFrom(cdb, 10)) return kRefused;
    const uint32_t offset = Field24(cdb, 3);
    const uint32_t blockLength = Field24(cdb, 6);
    switch (cdb[9]) {
        case kControlData:
        case kControlProfile:
            // A block into the download memory; with no data, the switch to the critical state.
            if (blockLength == 0 && length == 0 && offset == 0 && cdb[9] == kControlProfile) {
                return kExclusive;
            }
            if (direction != DataDirection::Out || length == 0 || blockLength != length) {
                return kRefused;
            }
            return kExclusive;
        case kControlBurn:
        case kControlBurnAll:
            if (direction != DataDirection::In || length != kBurnReplyLength || offset != 0 ||
                blockLength != 0) {
                return kRefused;
            }
            return kExclusive;
        default:
            return kRefused;
    }
}

CommandCheck ReadBuffer(const Cdb& cdb, DataDirection direction, uint32_t length) {
    if (cdb[1] != kReadMode || cdb[2] != kBufferId || cdb[9] != kControlData ||
        !ZeroFrom(cdb, 10)) {
        return kRefused;
    }
    if (direction != DataDirection::In || length == 0 || Field24(cdb, 6) != length) {
        return kRefused;
    }
    return kAllowed;
}

CommandCheck Vendor(const Cdb& cdb, DataDirection direction, uint32_t length) {
    switch (cdb[1]) {
        case kReadFlashId:
            if (!ZeroFrom(cdb, 2) || direction != DataDirection::In || length != kFlashIdLength) {
                return kRefused;
            }
            return kAllowed;
        default:
            return kRefused;
    }
}

}  // namespace

CommandCheck CheckCommand(const Cdb& cdb, DataDirection direction, uint32_t length) {
    switch (cdb[0]) {
        case kTestUnitReady:
            return ZeroFrom(cdb, 1) && NoData(direction, length) ? kAllowed : kRefused;
        case kInquiry:
            // The standard answer only (no vital product data page), as long as asked for.
            if (!ZeroFrom(cdb, 1, 3) || !ZeroFrom(cdb, 5) || direction != DataDirection::In ||
                length == 0 || cdb[4] != length) {
                return kRefused;
            }
            return kAllowed;
        case kStartStopUnit:
            if (!ZeroFrom(cdb, 1, 3) || !ZeroFrom(cdb, 5) || !NoData(direction, length)) {
                return kRefused;
            }
            return cdb[4] == kStartAndLoad || cdb[4] == kStop ? kExclusive : kRefused;
        case kStopPlayScan:
            return ZeroFrom(cdb, 1) && NoData(direction, length) ? kExclusive : kRefused;
        case kReadCd:
            if (cdb != kDiscProbe || direction != DataDirection::In || length != kDiscProbeLength) {
                return kRefused;
            }
            return {CommandVerdict::Allowed, false};
        case kWriteBuffer:
            return WriteBuffer(cdb, direction, length);
        case kReadBuffer:
            return ReadBuffer(cdb, direction, length);
        case kVendor:
            return Vendor(cdb, direction, length);
        default:
            return kRefused;
    }
}

std::string OperationCodeText(uint8_t opcode) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", opcode);
    return text;
}

}  // namespace fwpak::drive::helper
