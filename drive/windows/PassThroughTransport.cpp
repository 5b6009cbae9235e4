#include "drive/windows/PassThroughTransport.h"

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
        return ClassifyPassThroughReply(reply);
    }

  private:
    PassThroughSystem& system_;
    SystemHandle handle_;
    DeviceAddress address_;
    PassThroughBlock block_{};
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
// another program holds it for writing.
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
