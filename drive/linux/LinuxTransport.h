// Real drives on Linux: CD/DVD drives found in sysfs, named /dev/srN, each command sent with
// the SG_IO ioctl.
#pragma once

#include <filesystem>

#include "drive/Transport.h"
#include "drive/linux/DeviceNode.h"

// Not "linux": GNU mode predefines that name as a macro.
namespace fwpak::drive::linuxos {

// Whether an opened node must be the device sysfs lists (DeviceNode.h). Only tests whose trees
// hold regular files in place of device nodes open without the check.
enum class NodeCheck { AgainstSysfs, None };

class LinuxTransport : public Transport {
  public:
    // The roots are parameters so tests can point them at directory trees of their own.
    explicit LinuxTransport(std::filesystem::path sysfsRoot = "/sys",
                            std::filesystem::path deviceDirectory = "/dev",
                            std::filesystem::path processStatus = "/proc/self/status",
                            NodeCheck nodeCheck = NodeCheck::AgainstSysfs);

    // One synchronous call per command; a clean command's result is 1.
    bool PassThrough() const override { return true; }

    // Every /dev/srN of SCSI type 5, by index, named by the character of SysfsScan.h, at
    // address 0-0-0.
    std::vector<DeviceAddress> Scan() override;

    // "/dev/srN" for the drive the address's character names.
    std::string DevicePath(const DeviceAddress& address) const override;

    // Read/write (the kernel checks write access for some commands), non-blocking (so the open
    // does not wait for a disc) and close-on-exec. The error code is errno.
    // Shared: for a process that may write to drives (below), the drive's SCSI generic device
    // (/dev/sgM, named in sysfs, read-only) when it opens, which spares the block device's
    // check for a medium change; otherwise /dev/srN.
    // Exclusive: /dev/srN with O_EXCL as well, which the kernel refuses (EBUSY) while the drive
    // is mounted or another program holds it exclusively.
    // Either node is opened only when it is the device sysfs lists: no symbolic link, a block
    // or character device with sysfs's device number (kNodeNotTheDrive otherwise).
    // Every open honours the drive lock (DriveLock.h, NodeLock.h): kErrorDriveLocked while
    // another Fwpak program flashes the drive (or, for a flash, uses it at all).
    OpenOutcome Open(const DeviceAddress& address, OpenMode mode) override;

    std::string ErrorText(uint32_t errorCode) const override;
    ErrorKind ErrorKindOf(uint32_t errorCode) const override;

    // True when the process holds CAP_SYS_RAWIO, without which the kernel refuses WRITE
    // BUFFER and vendor commands.
    bool MayWriteToDrives() const override;
    // EACCES or EPERM.
    bool LacksRights(uint32_t errorCode) const override;
    // Run as root or with CAP_SYS_RAWIO.
    std::string WriteRightsHint() const override;

  private:
    OpenedNode OpenNode(const std::string& path, int flags, NodeKind kind,
                        const std::filesystem::path& sysfsEntry) const;

    std::filesystem::path sysfsRoot_;
    std::filesystem::path deviceDirectory_;
    std::filesystem::path processStatus_;
    NodeCheck nodeCheck_;
};

}  // namespace fwpak::drive::linuxos
