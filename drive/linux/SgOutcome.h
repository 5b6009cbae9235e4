// How one SG_IO request ended, turned into the channel's CommandOutcome. Pure: it sees only
// the numbers the kernel filled in, so every case can be tested without a drive.
#pragma once

#include <cstdint>
#include <span>

#include "drive/Transport.h"

namespace fwpak::drive::linuxos {

// What the kernel handed back for one request.
struct SgReply {
    int ioctlResult = 0;        // the ioctl's return value; negative when the call itself failed
    int ioctlErrno = 0;         // errno after a failed call
    uint8_t scsiStatus = 0;     // the device's SCSI status byte
    uint16_t hostStatus = 0;    // host adapter status (0: DID_OK)
    uint16_t driverStatus = 0;  // driver status (0: OK, 8: sense data present)
    std::span<const uint8_t> sense;  // the sense bytes the kernel wrote, nothing more
};

// Error codes for failures that carry no errno. They lie above every errno value, so the code
// alone says what failed; ErrorText gives each a readable text.
inline constexpr uint32_t kHostStatusError = 0x1000;    // + host status byte
inline constexpr uint32_t kDriverStatusError = 0x2000;  // + driver status byte
inline constexpr uint32_t kScsiStatusError = 0x3000;    // + SCSI status byte (no usable sense)

// What a code of this transport stands for (the channel's own codes and errno values included).
ErrorKind SgErrorKind(uint32_t errorCode);

// Host and driver status values that the classification and the texts name.
inline constexpr uint16_t kHostOk = 0x00;
inline constexpr uint16_t kHostTimeOut = 0x03;
inline constexpr uint16_t kDriverOk = 0x00;
inline constexpr uint16_t kDriverSense = 0x08;
inline constexpr uint16_t kDriverStatusMask = 0x0F;  // the upper bits are old retry hints

// Classifies in this order: the ioctl failed (errno); the host adapter or the driver says the
// transport failed; then the device's status and sense, as drive/ScsiOutcome.h reads them for
// every transport. A status with which the device did not carry the command out is not
// delivered, with the status in its error code.
CommandOutcome ClassifySgReply(const SgReply& reply);

}  // namespace fwpak::drive::linuxos
