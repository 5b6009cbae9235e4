// Offers only the one device whose path the user named (fwpak-cli flash --device PATH): the
// program never opens, let alone flashes, any other drive of the machine.
#pragma once

#include <string>

#include "drive/ForwardingTransport.h"

namespace fwpak::cli {

class SingleDeviceTransport : public drive::ForwardingTransport {
  public:
    SingleDeviceTransport(drive::Transport& inner, std::string devicePath)
        : ForwardingTransport(inner), devicePath_(std::move(devicePath)) {}

    std::vector<drive::DeviceAddress> Scan() override;
    drive::OpenOutcome Open(const drive::DeviceAddress& address, drive::OpenMode mode) override;

  private:
    std::string devicePath_;
};

}  // namespace fwpak::cli
