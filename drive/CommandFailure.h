// A failed drive command as data: what the device and the system answered, and what each number
// stands for, so that whoever reports it reads neither a message nor a number's encoding.
#pragma once

#include <cstdint>
#include <string>

#include "drive/Transport.h"

namespace fwpak::drive {

// What the status byte holds: the device's SCSI status on the pass-through transports, the
// request's status on ASPI.
enum class StatusKind : uint8_t { Scsi, AspiRequest };

struct CommandFailure {
    uint8_t senseKeyByte = 0;  // sense byte 2, whole
    uint8_t asc = 0;
    uint8_t ascq = 0;
    uint8_t status = 0;
    StatusKind statusKind = StatusKind::Scsi;
    uint32_t errorCode = 0;  // the channel's error code, as its message shows it
    ErrorKind errorKind = ErrorKind::None;
    std::string errorText;  // the transport's text for the error code; empty for none
};

}  // namespace fwpak::drive
