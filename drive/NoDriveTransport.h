// The transport of a machine without drives: every scan finds nothing. It stands in for the
// native transport on systems whose own transport is still to come.
#pragma once

#include "drive/Transport.h"

namespace fwpak::drive {

class NoDriveTransport : public Transport {
  public:
    bool PassThrough() const override { return true; }
    std::vector<DeviceAddress> Scan() override { return {}; }
    std::string DevicePath(const DeviceAddress&) const override { return {}; }
    OpenOutcome Open(const DeviceAddress&, OpenMode) override { return {nullptr, 2}; }
    std::string ErrorText(uint32_t) const override { return {}; }
};

}  // namespace fwpak::drive
