// Passes every command through to another transport and records it per device (CDB,
// direction, length, time-out, outcome), so a flash on any transport can be traced. The device
// a flash opens for itself (its first exclusive open) is followed live: its commands so far,
// then each one as it returns, go to the follower at once.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "drive/ForwardingTransport.h"
#include "drive/sim/SimDrive.h"

namespace fwpak::drive {

class RecordingTransport : public ForwardingTransport {
  public:
    using Follower = std::function<void(const sim::LoggedCommand&)>;

    explicit RecordingTransport(Transport& inner, Follower follower = {})
        : ForwardingTransport(inner), follower_(std::move(follower)) {}

    OpenOutcome Open(const DeviceAddress& address, OpenMode mode) override;

    // Called with each command as soon as it has ended, and the path of its device.
    using CommandObserver =
        std::function<void(const std::string& devicePath, const sim::LoggedCommand&)>;
    void OnEachCommand(CommandObserver observer) { observer_ = std::move(observer); }

    // The commands sent to the device with this path, in order (empty when none).
    const std::vector<sim::LoggedCommand>& Log(const std::string& devicePath) const;

    struct DeviceLog {
        std::vector<sim::LoggedCommand> commands;
        bool followed = false;
    };

  private:
    std::map<std::string, DeviceLog> logs_;
    Follower follower_;
    CommandObserver observer_;
};

}  // namespace fwpak::drive
