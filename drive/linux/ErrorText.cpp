/*
 * Turns a recorded error code into a sentence according to the range it falls in. Codes below 4096
 * get the system's own errno text. Above that, the upper bits choose the host, driver or SCSI
 * family, and the low byte is the status that the matching table function words. Codes outside
 * these families are compared as whole values, and whatever remains yields an empty string.
 */
#include "drive/linux/ErrorText.h"

#include <cstring>

#include "common/TextFormat.h"
#include "drive/DriveLock.h"
#include "drive/Transport.h"
#include "drive/linux/DeviceNode.h"
#include "drive/linux/SgOutcome.h"

namespace fwpak::drive::linuxos {

namespace {

// errno values stay below this (the kernel's MAX_ERRNO); the transport's own codes lie above.
constexpr uint32_t kErrnoLimit = 4096;

std::string SystemErrorText(int error) {
    // The returned text is copied into the std::string before this buffer goes out of scope, so it
    // stays valid even when it was written here.
    char buffer[128] = {};
    // The GNU strerror_r returns the text, which may or may not lie in the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

// Words the kernel's DID_ host codes. A value without a case gets the general text, and ErrorText
// prints the number beside it, so it can still be told apart.
const char* HostStatusText(uint32_t host) {
    switch (host) {
        case 0x01:
            return "no connection to the drive";
        case 0x02:
            return "the bus stayed busy";
        case 0x03:
            return "the command timed out";
        case 0x04:
            return "no drive answers at this address";
        case 0x05:
            return "the command was aborted";
        case 0x06:
            return "parity error on the bus";
        case 0x07:
            return "internal error of the host adapter";
        case 0x08:
            return "the bus was reset";
        case 0x09:
            return "unexpected interrupt";
        // These three share one text because each asks for the command to be sent again.
        case 0x0B:
        case 0x0C:
        case 0x0D:
            return "the driver asked to send the command again";
        case 0x0E:
            return "the connection to the drive was disrupted";
        case 0x0F:
            return "the connection to the drive failed";
        case 0x10:
        case 0x11:
            return "the drive failed permanently";
        case 0x12:
            return "the drive could not allocate space";
        case 0x13:
            return "medium error";
        case 0x14:
            return "the connection to the drive is unreliable";
        default:
            return "transport error";
    }
}

const char* DriverStatusText(uint32_t driver) {
    // Only the low four bits choose the text, so 0x16 reads as 0x06, a time-out; ErrorText still
    // prints the full byte.
    switch (driver & kDriverStatusMask) {
        case 0x01:
            return "the driver is busy";
        case 0x02:
            return "soft error";
        case 0x03:
            return "medium error";
        case 0x04:
            return "driver error";
        case 0x05:
            return "invalid request";
        case 0x06:
            return "the command timed out";
        case 0x07:
            return "hardware error";
        default:
            return "driver error";
    }
}

const char* ScsiStatusName(uint32_t status) {
    switch (status) {
        case kStatusCheckCondition:
            return "CHECK CONDITION";
        case kStatusBusy:
            return "BUSY";
        case kStatusReservationConflict:
            return "RESERVATION CONFLICT";
        case kStatusCommandTerminated:
            return "COMMAND TERMINATED";
        case kStatusTaskSetFull:
            return "TASK SET FULL";
        case kStatusAcaActive:
            return "ACA ACTIVE";
        case kStatusTaskAborted:
            return "TASK ABORTED";
        default:
            return "unknown status";
    }
}

}  // namespace

std::string ErrorText(uint32_t errorCode) {
    // Zero also ends here and gets the system's text for errno 0.
    if (errorCode < kErrnoLimit) return SystemErrorText(static_cast<int>(errorCode));
    const uint32_t low = errorCode & 0xFF;
    // Clearing the low byte leaves the family: 0x2006 splits into 0x2000, a driver error, and
    // status 0x06.
    switch (errorCode & ~0xFFu) {
        case kHostStatusError:
            return "Host adapter error " + text::Hex(low, 2) + ": " + HostStatusText(low) + ".";
        case kDriverStatusError:
            return "Driver error " + text::Hex(low, 2) + ": " + DriverStatusText(low) + ".";
        case kScsiStatusError: {
            std::string text = "The drive did not carry out the command: status " +
                               text::Hex(low, 2) + " (" + ScsiStatusName(low) + ")";
            // These two statuses normally come with sense data, so the text adds that it was
            // absent.
            if (low == kStatusCheckCondition || low == kStatusCommandTerminated) {
                text += " without sense data";
            }
            return text + ".";
        }
        default:
            break;
    }
    // From here on the low byte is not a status, so the whole code must match. kNodeNotTheDrive
    // (0x4000), for one, belongs to none of the three families above.
    if (errorCode == kErrorLengthBeyondBuffer) {
        return "The transfer is longer than the data buffer; the command was not sent.";
    }
    if (errorCode == kErrorDeviceNotOpen) return "The drive is not open.";
    if (errorCode == kErrorDriveLocked) return kDriveLockedText;
    if (errorCode == kNodeNotTheDrive) {
        return "The device node is not the drive the system lists (a link, a file or another "
               "device); it was not opened.";
    }
    return {};
}

}  // namespace fwpak::drive::linuxos
