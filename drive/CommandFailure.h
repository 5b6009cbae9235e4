// A failed drive command as data: what the device and the system answered, and what each number
// stands for, so that whoever reports it reads neither a message nor a number's encoding.
#pragma once

#include <cstdint>
#include <string>

#include "drive/Transport.h"

namespace fwpak::drive {

struct CommandFailure {
    // The sense triple as the channel keeps it (CommandOutcome): the key byte whole, the
    // additional sense code and its qualifier.
    uint8_t senseKeyByte = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
    uint8_t status = 0;      // the device's SCSI status, on every transport
    uint32_t errorCode = 0;  // the channel's error code, as its message shows it
    ErrorKind errorKind = ErrorKind::None;
    std::string errorText;  // the transport's text for the error code; empty for none
};

}  // namespace fwpak::drive
