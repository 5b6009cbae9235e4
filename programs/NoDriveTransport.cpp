// Stands in for the native transport on platforms that have none yet: a machine without drives.
#include "drive/NativeTransport.h"

namespace fwpak::drive {

namespace {

class NoDriveTransport : public Transport {
  public:
    bool PassThrough() const override { return true; }
    std::vector<DeviceAddress> Scan() override { return {}; }
    std::string DevicePath(const DeviceAddress&) const override { return {}; }
    OpenOutcome Open(const DeviceAddress&) override { return {nullptr, 2}; }
    std::string ErrorText(uint32_t) const override { return {}; }
};

}  // namespace

std::unique_ptr<Transport> MakeNativeTransport() {
    return std::make_unique<NoDriveTransport>();
}

}  // namespace fwpak::drive
