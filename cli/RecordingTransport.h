// Passes every command through to another transport and records it per device (CDB,
// direction, length, time-out, outcome), so a flash on any transport can be traced.
#pragma once

#include <functional>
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

    // Called with each command as soon as it has ended, and the path of its device.
    using CommandObserver =
        std::function<void(const std::string& devicePath, const drive::sim::LoggedCommand&)>;
    void OnEachCommand(CommandObserver observer) { observer_ = std::move(observer); }

    // The commands sent to the device with this path, in order (empty when none).
    const std::vector<drive::sim::LoggedCommand>& Log(const std::string& devicePath) const;

  private:
    std::map<std::string, std::vector<drive::sim::LoggedCommand>> logs_;
    CommandObserver observer_;
};

}  // namespace fwpak::cli
