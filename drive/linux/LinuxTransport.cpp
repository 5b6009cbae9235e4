// The SG_IO transport: this system's native transport (drive/NativeTransport.h).
#include "drive/linux/LinuxTransport.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "drive/NativeTransport.h"
#include "drive/linux/Capabilities.h"
#include "drive/linux/DeviceNode.h"
#include "drive/linux/ErrorText.h"
#include "drive/linux/NodeLock.h"
#include "drive/linux/SgOutcome.h"
#include "drive/linux/SgRequest.h"
#include "drive/linux/SysfsScan.h"

namespace fwpak::drive::linuxos {

// The kernel interface this file is written against.
static_assert(SG_IO == 0x2285);
static_assert(SG_DXFER_NONE == -1 && SG_DXFER_TO_DEV == -2 && SG_DXFER_FROM_DEV == -3);
static_assert(CAP_SYS_RAWIO == kCapSysRawIo);
#if defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(sg_io_hdr_t) == 88);
#endif

namespace {

// An open /dev/srN or /dev/sgN; closed on destruction.
class SgDeviceHandle : public DeviceHandle {
  public:
    explicit SgDeviceHandle(int fd) : fd_(fd) {}
    ~SgDeviceHandle() override { ::close(fd_); }
    SgDeviceHandle(const SgDeviceHandle&) = delete;
    SgDeviceHandle& operator=(const SgDeviceHandle&) = delete;

    CommandOutcome Execute(const ScsiCommand& command) override {
        SgRequestStorage storage;
        sg_io_hdr_t request = MakeSgRequest(command, storage);

        SgReply reply;
        reply.ioctlResult = ::ioctl(fd_, SG_IO, &request);
        reply.ioctlErrno = reply.ioctlResult < 0 ? errno : 0;
        reply.scsiStatus = request.status;
        reply.hostStatus = request.host_status;
        reply.driverStatus = request.driver_status;
        const std::size_t written = std::min<std::size_t>(request.sb_len_wr, storage.sense.size());
        reply.sense = std::span<const uint8_t>(storage.sense.data(), written);
        // Data-in past what the drive sent is zero, not what an earlier transfer left there.
        lastTransferredIn_.reset();
        if (command.direction == DataDirection::In) {
            const std::size_t transferred = TransferredIn(command, request, reply.ioctlResult);
            std::fill(command.data.begin() + static_cast<std::ptrdiff_t>(transferred),
                      command.data.end(), 0);
            lastTransferredIn_ = static_cast<uint32_t>(transferred);
        }
        return ClassifySgReply(reply);
    }

    std::optional<uint32_t> LastTransferredIn() const override { return lastTransferredIn_; }

  private:
    int fd_;
    std::optional<uint32_t> lastTransferredIn_;
};

// The handle of an opened node, honouring the drive lock (DriveLock.h) on it and, for a flash,
// on the drive's other nodes.
OpenOutcome LockedHandle(int fd, OpenMode mode, std::vector<int> companions) {
    return HonourDriveLock({std::make_unique<SgDeviceHandle>(fd), 0}, mode,
                           std::make_unique<NodeLock>(fd, std::move(companions)));
}

}  // namespace

LinuxTransport::LinuxTransport(std::filesystem::path sysfsRoot,
                               std::filesystem::path deviceDirectory,
                               std::filesystem::path processStatus, NodeCheck nodeCheck)
    : sysfsRoot_(std::move(sysfsRoot)),
      deviceDirectory_(std::move(deviceDirectory)),
      processStatus_(std::move(processStatus)),
      nodeCheck_(nodeCheck) {}

OpenedNode LinuxTransport::OpenNode(const std::string& path, int flags, NodeKind kind,
                                    const std::filesystem::path& sysfsEntry) const {
    if (nodeCheck_ == NodeCheck::None) {
        const int fd = ::open(path.c_str(), flags | O_NOFOLLOW);
        return {fd, fd < 0 ? static_cast<uint32_t>(errno) : 0u};
    }
    return OpenDeviceNode(path, flags, kind, SysfsDeviceNumber(sysfsEntry));
}

std::vector<DeviceAddress> LinuxTransport::Scan() {
    std::vector<DeviceAddress> addresses;
    for (const unsigned index : FindOpticalDrives(sysfsRoot_)) {
        // A drive beyond what one character can name cannot be listed.
        if (const auto letter = LetterForDrive(index)) addresses.push_back({*letter, 0, 0, 0});
    }
    return addresses;
}

std::string LinuxTransport::DevicePath(const DeviceAddress& address) const {
    const auto index = DriveForLetter(address.letter);
    if (!index) return {};
    return (deviceDirectory_ / KernelName(*index)).string();
}

OpenOutcome LinuxTransport::Open(const DeviceAddress& address, OpenMode mode) {
    const auto index = DriveForLetter(address.letter);
    if (!index) return {nullptr, static_cast<uint32_t>(ENODEV)};
    // Opening the block device makes the kernel check for a medium change first, and on a
    // drive without a disc that check fails: tens of milliseconds of error handling at the
    // open and again at the close. The drive's SCSI generic device carries the same commands
    // without that check. Opened for reading only, it lets through what the block device lets
    // through to a process with CAP_SYS_RAWIO (every command), and to one without, no more
    // than the block device does (no WRITE BUFFER or vendor command; fewer writing commands).
    // So it serves a process that holds the capability, even if it drops it later; any other
    // process, or a drive without a generic device that opens, gets the block device (and its
    // error).
    const std::filesystem::path blockEntry = sysfsRoot_ / "class" / "block" / KernelName(*index);
    if (mode == OpenMode::Shared && MayWriteToDrives()) {
        if (const auto generic = GenericDeviceName(sysfsRoot_, *index)) {
            const std::string genericPath = (deviceDirectory_ / *generic).string();
            const OpenedNode node =
                OpenNode(genericPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC, NodeKind::Character,
                         blockEntry / "device" / "scsi_generic" / *generic);
            if (node.fd >= 0) return LockedHandle(node.fd, mode, {});
        }
    }
    const std::string path = DevicePath(address);
    const int exclusive = mode == OpenMode::Exclusive ? O_EXCL : 0;
    const OpenedNode node =
        OpenNode(path, O_RDWR | O_NONBLOCK | O_CLOEXEC | exclusive, NodeKind::Block, blockEntry);
    if (node.fd < 0) return {nullptr, node.errorCode};
    // A drive list run by a process with the capability locks the generic device instead of
    // this one: a flash locks both. A generic device that does not open (no sg driver, no
    // rights to it) is one no drive list opens either.
    std::vector<int> companions;
    if (mode == OpenMode::Exclusive) {
        if (const auto generic = GenericDeviceName(sysfsRoot_, *index)) {
            const OpenedNode companion =
                OpenNode((deviceDirectory_ / *generic).string(), O_RDONLY | O_NONBLOCK | O_CLOEXEC,
                         NodeKind::Character, blockEntry / "device" / "scsi_generic" / *generic);
            if (companion.fd >= 0) companions.push_back(companion.fd);
        }
    }
    return LockedHandle(node.fd, mode, std::move(companions));
}

ErrorKind LinuxTransport::ErrorKindOf(uint32_t errorCode) const {
    return linuxos::SgErrorKind(errorCode);
}

std::string LinuxTransport::ErrorText(uint32_t errorCode) const {
    return linuxos::ErrorText(errorCode);
}

bool LinuxTransport::MayWriteToDrives() const {
    return ProcessHasCapability(processStatus_, kCapSysRawIo);
}

bool LinuxTransport::LacksRights(uint32_t errorCode) const {
    return errorCode == EACCES || errorCode == EPERM;
}

std::string LinuxTransport::WriteRightsHint() const {
    return "Run this program as root (or with the CAP_SYS_RAWIO capability) and try again.";
}

}  // namespace fwpak::drive::linuxos

namespace fwpak::drive {

std::unique_ptr<Transport> MakeNativeTransport() {
    return std::make_unique<linuxos::LinuxTransport>();
}

}  // namespace fwpak::drive
