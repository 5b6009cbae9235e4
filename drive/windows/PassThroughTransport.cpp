#include "drive/windows/PassThroughTransport.h"

#include <algorithm>

#include "drive/windows/DriveRoots.h"
#include "drive/windows/Outcome.h"
#include "drive/windows/PassThroughBlock.h"
#include "drive/windows/SystemErrorText.h"

namespace fwpak::drive::windows {

namespace {

// One open drive letter; the handle is closed on destruction. The request block of the last
// command stays with the device.
class PassThroughHandle : public DeviceHandle {
  public:
    PassThroughHandle(PassThroughSystem& system, SystemHandle handle, DeviceAddress address)
        : system_(system), handle_(handle), address_(address) {}
    ~PassThroughHandle() override { system_.CloseDevice(handle_); }
    PassThroughHandle(const PassThroughHandle&) = delete;
    PassThroughHandle& operator=(const PassThroughHandle&) = delete;

    CommandOutcome Execute(const ScsiCommand& command) override {
        FillPassThroughBlock(block_, command, address_);
        const SystemControl control =
            system_.Control(handle_, kIoctlScsiPassThroughDirect, BlockBytes(block_));
        PassThroughReply reply;
        reply.controlOk = control.ok;
        reply.lastError = control.lastError;
        reply.scsiStatus = block_.request.ScsiStatus;
        reply.sense = std::span<const uint8_t>(block_.sense, kSenseAreaSize);
        // The driver leaves in DataTransferLength how many bytes it moved. Data in past them is
        // zero, not what an earlier command left in the caller's buffer.
        lastTransferredIn_.reset();
        if (command.direction == DataDirection::In && control.ok) {
            const std::size_t transferred =
                std::min<std::size_t>(block_.request.DataTransferLength, command.data.size());
            std::fill(command.data.begin() + static_cast<std::ptrdiff_t>(transferred),
                      command.data.end(), 0);
            lastTransferredIn_ = static_cast<uint32_t>(transferred);
        }
        return ClassifyPassThroughReply(reply);
    }

    std::optional<uint32_t> LastTransferredIn() const override { return lastTransferredIn_; }

    // The system's lock of the volume: granted only while no other handle is open on it, and
    // while it lasts no other program opens it. Refused for another handle: the drive is in use.
    // Refused for any other reason (no medium, so no file system holds the volume; a system
    // that does not lock this kind of volume), the flash goes on with the list's handle, whose
    // share mode already keeps every other writer (and so every other command sender) out.
    uint32_t HoldForFlash() override {
        const SystemControl lock = system_.Control(handle_, kFsctlLockVolume, {});
        locked_ = lock.ok;
        if (lock.ok) return 0;
        if (lock.lastError == kErrorAccessDenied || lock.lastError == kErrorSharingViolation) {
            return lock.lastError;
        }
        return 0;
    }
    void ReleaseFlashHold() override {
        if (locked_) system_.Control(handle_, kFsctlUnlockVolume, {});
        locked_ = false;
    }

  private:
    PassThroughSystem& system_;
    SystemHandle handle_;
    DeviceAddress address_;
    PassThroughBlock block_{};
    bool locked_ = false;
    std::optional<uint32_t> lastTransferredIn_;
};

}  // namespace

std::vector<DeviceAddress> PassThroughTransport::Scan() {
    std::vector<DeviceAddress> addresses;
    for (const std::string& root : WalkDriveRoots(system_.LogicalDriveStrings())) {
        if (system_.DriveType(root) == kDriveCdRom) addresses.push_back({root.front(), 0, 0, 0});
    }
    return addresses;
}

std::string PassThroughTransport::DevicePath(const DeviceAddress& address) const {
    return std::string("\\\\.\\") + address.letter + ":";
}

// Both modes open with the same share mode (read only): the volume refuses the open while
// another handle holds it for writing, this program's own list handle included (a flash
// therefore holds that handle instead, FlashesThroughListHandle).
OpenOutcome PassThroughTransport::Open(const DeviceAddress& address, OpenMode) {
    const SystemOpen opened =
        system_.OpenDevice(DevicePath(address), kDeviceAccess, kDeviceShareMode);
    if (opened.handle == kNoDevice) return {nullptr, opened.lastError};
    return {std::make_unique<PassThroughHandle>(system_, opened.handle, address), 0};
}

std::string PassThroughTransport::ErrorText(uint32_t errorCode) const {
    return SystemErrorText(errorCode);
}

}  // namespace fwpak::drive::windows
