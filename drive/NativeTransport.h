// The transport to this machine's real drives. Each system's MakeNativeTransport stands beside
// its transport: drive/linux/LinuxTransport.cpp (SG_IO), drive/windows/NativeTransport.cpp
// (pass-through or ASPI). drive/NativeTransport.cpp makes NoDriveTransport instead, for a system
// without a transport of its own.
#pragma once

#include <memory>

#include "drive/Transport.h"

namespace fwpak::drive {

std::unique_ptr<Transport> MakeNativeTransport();

// The transport of a machine without drives: every scan finds nothing.
class NoDriveTransport : public Transport {
  public:
    bool PassThrough() const override { return true; }
    std::vector<DeviceAddress> Scan() override { return {}; }
    std::string DevicePath(const DeviceAddress&) const override { return {}; }
    OpenOutcome Open(const DeviceAddress&, OpenMode) override { return {nullptr, 2}; }
    std::string ErrorText(uint32_t) const override { return {}; }
};

}  // namespace fwpak::drive
