// Passes every command through to another transport and records it per device (CDB,
// direction, length, time-out, outcome), so a flash on any transport can be traced.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "drive/ForwardingTransport.h"
#include "drive/sim/SimDrive.h"

namespace fwpak::cli {

class RecordingTransport : public drive::ForwardingTransport {
  public:
    explicit RecordingTransport(drive::Transport& inner) : ForwardingTransport(inner) {}

    drive::OpenOutcome Open(const drive::DeviceAddress& address, drive::OpenMode mode) override;

    // The commands sent to the device with this path, in order (empty when none).
    const std::vector<drive::sim::LoggedCommand>& Log(const std::string& devicePath) const;

  private:
    std::map<std::string, std::vector<drive::sim::LoggedCommand>> logs_;
};

}  // namespace fwpak::cli
