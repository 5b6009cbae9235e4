// Real drives on the NT family of Windows: the CD/DVD drive letters, each opened as "\\.\X:"
// and each command sent as one synchronous IOCTL_SCSI_PASS_THROUGH_DIRECT request. The system
// calls go through a PassThroughSystem, so tests can answer them from simulated drives.
#pragma once

#include "drive/Transport.h"
#include "drive/windows/PassThroughSystem.h"

namespace fwpak::drive::windows {

// Read and write access, shared for reading only: no other program writes to the drive while
// this one holds it.
inline constexpr uint32_t kDeviceAccess = 0xC0000000;  // GENERIC_READ | GENERIC_WRITE
inline constexpr uint32_t kDeviceShareMode = 1;        // FILE_SHARE_READ

class PassThroughTransport : public Transport {
  public:
    explicit PassThroughTransport(PassThroughSystem& system) : system_(system) {}

    // One synchronous call per command; a clean command's result is 1.
    bool PassThrough() const override { return true; }

    // The drive roots of type CD-ROM, in the system's order, at address 0-0-0.
    std::vector<DeviceAddress> Scan() override;

    // "\\.\X:" for the address's letter.
    std::string DevicePath(const DeviceAddress& address) const override;

    OpenOutcome Open(const DeviceAddress& address, OpenMode mode) override;

    // The system's text (FormatMessageA), or this transport's own for its own codes.
    std::string ErrorText(uint32_t errorCode) const override;

  private:
    PassThroughSystem& system_;
};

}  // namespace fwpak::drive::windows
