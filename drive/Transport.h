// The narrow interface between the drive command channel and the operating system (or the
// simulated machine). One command goes in (12-byte block, direction, data buffer, time-out);
// one outcome comes out (delivered or not, SCSI status, sense bytes, platform error code).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "drive/ScsiOutcome.h"

namespace fwpak::drive {

// Which way a command's data goes: from the drive (In) or to it (Out). The values are the
// drive helper's byte for it on the wire; each system's adapter maps them to its own constants
// (SG_DXFER_FROM_DEV, SCSI_IOCTL_DATA_IN, SRB_DIR_IN, ...).
enum class DataDirection : uint8_t { In = 0, Out = 1 };

// Where a device lives: a drive letter (or a character naming the device) and an address.
struct DeviceAddress {
    char letter = ' ';
    uint8_t haId = 0;
    uint8_t target = 0;
    uint8_t lun = 0;
};

// How a device is opened. Listing drives shares them with every other program; a flash uses
// the drive alone: the open is refused while the drive is mounted or another program (a burning
// application) holds it for itself.
enum class OpenMode : uint8_t { Shared, Exclusive };

struct ScsiCommand {
    std::array<uint8_t, 12> cdb{};
    DataDirection direction = DataDirection::In;
    std::span<uint8_t> data;  // exactly the transfer length
    uint16_t timeoutSeconds = 60;
};

struct CommandOutcome {
    // True when the command reached the device and the device either carried it out or
    // answered CHECK CONDITION with sense that says why (ScsiOutcome.h ClassifyStatus). False
    // when the OS call failed, the command timed out, the host adapter or driver reported an
    // error, or the device's status came without usable sense: then the sense bytes mean nothing.
    bool delivered = false;
    // The device's SCSI status byte on every transport (GOOD, CHECK CONDITION, ...). Of a
    // command not delivered it is whatever the system left there, if anything.
    uint8_t status = kStatusGood;
    // The sense data as NormalizeSense reads either format: the key byte whole (fixed format's
    // byte 2, filemark, end-of-medium and incorrect-length bits included), the additional sense
    // code and its qualifier.
    uint8_t senseKeyByte = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
    // The transport's error code: the system's (errno, the last-error code) or the transport's
    // own for what carries none (a host adapter or request status, a time-out, the channel's
    // codes below). Never 0 for a command not delivered; a delivered command may carry the
    // last-error code the system left after the call.
    uint32_t errorCode = 0;
};

// Platform error codes that the channel itself produces.
inline constexpr uint32_t kErrorLengthBeyondBuffer = 0xE0000001;  // refused before sending
inline constexpr uint32_t kErrorDeviceNotOpen = 0xE0000002;
// An open or a command refused because another Fwpak program holds the drive's lock
// (DriveLock.h); nothing was sent.
inline constexpr uint32_t kErrorDriveLocked = 0xE0000003;
// A command whose answer is read whole (WholeAnswer.h) ended GOOD with fewer bytes than it asked
// for (CDDrive::SendCommand); it counts as failed.
inline constexpr uint32_t kErrorShortTransfer = 0xE0000004;

// What an error code stands for, whatever number each system gives it: the transport that made
// the code says (Transport::ErrorKindOf), so nothing above it reads the number.
enum class ErrorKind : uint8_t {
    None,           // no error code
    System,         // the system's own error code (errno, the last-error code)
    Transport,      // the host adapter, the driver or the ASPI request failed, or its wait ran
                    // out, or the drive sent less of an answer than the command asked for
    NoUsableSense,  // the device did not carry the command out and gave no usable sense; the
                    // code holds its status
    Channel,        // the channel refused the command before sending it
    InUse,          // another program holds the device: a Fwpak program's drive lock, or the
                    // system refused to share it; nothing was sent
};

// The kind of the codes every transport shares: none, and the channel's own.
inline ErrorKind CommonErrorKind(uint32_t errorCode) {
    if (errorCode == 0) return ErrorKind::None;
    if (errorCode == kErrorLengthBeyondBuffer || errorCode == kErrorDeviceNotOpen) {
        return ErrorKind::Channel;
    }
    if (errorCode == kErrorDriveLocked) return ErrorKind::InUse;
    if (errorCode == kErrorShortTransfer) return ErrorKind::Transport;
    return ErrorKind::System;
}

// An open device. Closing happens on destruction.
class DeviceHandle {
  public:
    virtual ~DeviceHandle() = default;
    virtual CommandOutcome Execute(const ScsiCommand& command) = 0;
    // The bytes of data-in the last command transferred, where the transport learns it (SG_IO's
    // residual count); its data after them is zero. Nullopt: the transport does not say.
    virtual std::optional<uint32_t> LastTransferredIn() const { return std::nullopt; }

    // On transports that flash through the drive list's handle: makes the device this program's
    // alone until ReleaseFlashHold, by the system's own means. 0, or the system's error code
    // when the device is in use and may not be flashed.
    virtual uint32_t HoldForFlash() { return 0; }
    virtual void ReleaseFlashHold() {}
};

struct OpenOutcome {
    std::unique_ptr<DeviceHandle> handle;  // null when the open failed
    uint32_t errorCode = 0;
};

// Result of preparing the transport before the first device opens. A non-zero code is the
// open result the construction reports; a non-empty message is shown in an error box first.
struct TransportSetup {
    uint8_t openResult = 0;
    std::string errorBoxMessage;
};

class Transport {
  public:
    virtual ~Transport() = default;

    // True for the pass-through family (a clean command's result is 1); false for transports
    // whose clean result is the transfer length.
    virtual bool PassThrough() const = 0;

    virtual TransportSetup Setup() { return {}; }

    // The candidate devices of the machine, in scan order.
    virtual std::vector<DeviceAddress> Scan() = 0;

    // The path shown in messages about this device ("/dev/sr0", "\\.\D:", ...).
    virtual std::string DevicePath(const DeviceAddress& address) const = 0;

    virtual OpenOutcome Open(const DeviceAddress& address, OpenMode mode) = 0;

    // The system's text for an error code; empty when there is none.
    virtual std::string ErrorText(uint32_t errorCode) const = 0;

    // What an error code of this transport stands for.
    virtual ErrorKind ErrorKindOf(uint32_t errorCode) const { return CommonErrorKind(errorCode); }

    // How a flash gets the drive for itself. False: a second open in OpenMode::Exclusive, and
    // every command of the flash through it. True: the handle the drive list opened stays in use
    // and DeviceHandle::HoldForFlash holds it (where a second open of the same device would
    // conflict with the first handle's share mode).
    virtual bool FlashesThroughListHandle() const { return false; }

    // True for the simulated machine: stand-in profile code may be sent to it.
    virtual bool Simulated() const { return false; }

    // True when this process may send commands that change a drive (WRITE BUFFER, vendor
    // commands). False where the system would refuse them for lack of rights.
    virtual bool MayWriteToDrives() const { return true; }

    // True when a refused open's error code says this process lacks the rights to the device
    // (rather than the device being busy or gone).
    virtual bool LacksRights(uint32_t errorCode) const {
        (void)errorCode;
        return false;
    }

    // What the user should do when MayWriteToDrives is false (one line, in this system's
    // terms); empty when there is nothing to suggest.
    virtual std::string WriteRightsHint() const { return {}; }
};

}  // namespace fwpak::drive
