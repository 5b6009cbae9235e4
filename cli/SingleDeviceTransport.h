// Offers only the one device whose path the user named (fwpak-cli flash --device PATH): the
// program never opens, let alone flashes, any other drive of the machine.
#pragma once

#include <string>

#include "drive/Transport.h"

namespace fwpak::cli {

class SingleDeviceTransport : public drive::Transport {
  public:
    SingleDeviceTransport(drive::Transport& inner, std::string devicePath)
        : inner_(inner), devicePath_(std::move(devicePath)) {}

    bool PassThrough() const override { return inner_.PassThrough(); }
    drive::TransportSetup Setup() override { return inner_.Setup(); }
    std::vector<drive::DeviceAddress> Scan() override;
    std::string DevicePath(const drive::DeviceAddress& address) const override {
        return inner_.DevicePath(address);
    }
    drive::OpenOutcome Open(const drive::DeviceAddress& address) override;
    std::string ErrorText(uint32_t errorCode) const override { return inner_.ErrorText(errorCode); }
    bool Simulated() const override { return inner_.Simulated(); }
    bool MayWriteToDrives() const override { return inner_.MayWriteToDrives(); }

  private:
    drive::Transport& inner_;
    std::string devicePath_;
};

}  // namespace fwpak::cli
