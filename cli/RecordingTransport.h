// Passes every command through to another transport and records it per device (CDB,
// direction, length, time-out, outcome), so a flash on any transport can be traced.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "drive/Transport.h"
#include "drive/sim/SimDrive.h"

namespace fwpak::cli {

class RecordingTransport : public drive::Transport {
  public:
    explicit RecordingTransport(drive::Transport& inner) : inner_(inner) {}

    bool PassThrough() const override { return inner_.PassThrough(); }
    drive::TransportSetup Setup() override { return inner_.Setup(); }
    std::vector<drive::DeviceAddress> Scan() override { return inner_.Scan(); }
    std::string DevicePath(const drive::DeviceAddress& address) const override {
        return inner_.DevicePath(address);
    }
    drive::OpenOutcome Open(const drive::DeviceAddress& address) override;
    std::string ErrorText(uint32_t errorCode) const override { return inner_.ErrorText(errorCode); }
    bool Simulated() const override { return inner_.Simulated(); }
    bool MayWriteToDrives() const override { return inner_.MayWriteToDrives(); }

    // The commands sent to the device with this path, in order (empty when none).
    const std::vector<sim::LoggedCommand>& Log(const std::string& devicePath) const;

  private:
    drive::Transport& inner_;
    std::map<std::string, std::vector<sim::LoggedCommand>> logs_;
};

}  // namespace fwpak::cli
