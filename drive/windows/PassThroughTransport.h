// Real drives on the NT family of Windows: the CD/DVD drive letters, each opened as "\\.\X:"
// and each command sent as one synchronous IOCTL_SCSI_PASS_THROUGH_DIRECT request. The system
// calls go through a PassThroughSystem, so tests can answer them from simulated drives.
#pragma once

#include "drive/Transport.h"
#include "drive/windows/Outcome.h"
#include "drive/windows/PassThroughSystem.h"

namespace fwpak::drive::windows {

// Read and write access, shared for reading only: no other program writes to the drive while
// this one holds it.
inline constexpr uint32_t kDeviceAccess = 0xC0000000;  // GENERIC_READ | GENERIC_WRITE
inline constexpr uint32_t kDeviceShareMode = 1;        // FILE_SHARE_READ

// The volume lock a flash holds on the drive list's handle (FSCTL_LOCK_VOLUME and its release).
inline constexpr uint32_t kFsctlLockVolume = 0x00090018;
inline constexpr uint32_t kFsctlUnlockVolume = 0x0009001C;
// The lock's refusals that say another handle is open on the volume (ERROR_ACCESS_DENIED,
// ERROR_SHARING_VIOLATION): the drive is in use.
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorSharingViolation = 32;

class PassThroughTransport : public Transport {
  public:
    explicit PassThroughTransport(PassThroughSystem& system) : system_(system) {}

    // One synchronous call per command; a clean command's result is 1.
    bool PassThrough() const override { return true; }

    // The drive roots of type CD-ROM, in the system's order, at address 0-0-0.
    std::vector<DeviceAddress> Scan() override;

    // A flash keeps the handle the drive list opened: a second open of "\\.\X:" with the same
    // access would conflict with that handle's share mode wherever the volume enforces it.
    bool FlashesThroughListHandle() const override { return true; }

    // "\\.\X:" for the address's letter.
    std::string DevicePath(const DeviceAddress& address) const override;

    OpenOutcome Open(const DeviceAddress& address, OpenMode mode) override;

    // The system's text (FormatMessageA), or this transport's own for its own codes.
    std::string ErrorText(uint32_t errorCode) const override;
    ErrorKind ErrorKindOf(uint32_t errorCode) const override { return OwnErrorKind(errorCode); }

  private:
    PassThroughSystem& system_;
};

}  // namespace fwpak::drive::windows
