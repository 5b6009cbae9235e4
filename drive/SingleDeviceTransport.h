// Offers only the one device whose path the user named (fwpak-cli flash --device PATH): the
// program never opens, let alone flashes, any other drive of the machine.
#pragma once

#include <string>

#include "drive/ForwardingTransport.h"

namespace fwpak::drive {

class SingleDeviceTransport : public ForwardingTransport {
  public:
    SingleDeviceTransport(Transport& inner, std::string devicePath)
        : ForwardingTransport(inner), devicePath_(std::move(devicePath)) {}

    std::vector<DeviceAddress> Scan() override;
    OpenOutcome Open(const DeviceAddress& address, OpenMode mode) override;

  private:
    std::string devicePath_;
};

}  // namespace fwpak::drive
