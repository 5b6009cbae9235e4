/*
 * Keeps one log per device path of the commands sent through a wrapped transport, whatever their
 * outcome. Open wraps each inner handle in a RecordingHandle, which runs a command first and then
 * logs it with its outcome. A log turns followed at its first successful exclusive open or first
 * granted HoldForFlash: what it already holds is replayed to the follower, and later commands go
 * there as they return.
 */
#include "drive/RecordingTransport.h"

#include "drive/ForwardingDeviceHandle.h"

namespace fwpak::drive {

namespace {

class RecordingHandle : public ForwardingDeviceHandle {
  public:
    // The follower and the observer are the transport's, which outlives its handles.
    RecordingHandle(std::unique_ptr<DeviceHandle> inner, std::string devicePath,
                    RecordingTransport::DeviceLog& log,
                    const RecordingTransport::Follower& follower,
                    const RecordingTransport::CommandObserver& observer)
        : ForwardingDeviceHandle(std::move(inner)),
          devicePath_(std::move(devicePath)),
          log_(log),
          follower_(follower),
          observer_(observer) {}

    CommandOutcome Execute(const ScsiCommand& command) override {
        const CommandOutcome outcome = Inner().Execute(command);
        log_.commands.push_back({command.cdb, command.direction,
                                 static_cast<uint32_t>(command.data.size()), command.timeoutSeconds,
                                 outcome});
        // The reference points into the log's vector, whose next push_back may move it, so a
        // callback that wants to keep the command must copy it.
        if (log_.followed && follower_) follower_(log_.commands.back());
        if (observer_) observer_(devicePath_, log_.commands.back());
        return outcome;
    }

    // Where a flash holds the list's handle instead of opening the device again, the hold
    // marks the flashed device.
    uint32_t HoldForFlash() override {
        const uint32_t error = Inner().HoldForFlash();
        // The flag limits the replay to once: with three commands logged, the first granted hold
        // replays three and a second one none. A refused hold leaves the log unfollowed.
        if (error == 0 && !log_.followed) {
            log_.followed = true;
            if (follower_) {
                for (const auto& command : log_.commands) follower_(command);
            }
        }
        return error;
    }

  private:
    std::string devicePath_;
    // Shared by all handles opened on the same path, so following applies to the commands of each
    // of them.
    RecordingTransport::DeviceLog& log_;
    const RecordingTransport::Follower& follower_;
    // A reference to the transport's member, so an observer set after this handle was opened is
    // still called.
    const RecordingTransport::CommandObserver& observer_;
};

}  // namespace

OpenOutcome RecordingTransport::Open(const DeviceAddress& address, OpenMode mode) {
    OpenOutcome opened = Inner().Open(address, mode);
    if (opened.handle) {
        // std::map keeps references to its values valid while other devices are added.
        const std::string path = Inner().DevicePath(address);
        // Reopening a path finds its earlier log, so commands sent through a shared handle are
        // there for the replay below.
        auto& log = logs_[path];
        if (mode == OpenMode::Exclusive && !log.followed) {
            log.followed = true;
            if (follower_) {
                for (const auto& command : log.commands) follower_(command);
            }
        }
        opened.handle = std::make_unique<RecordingHandle>(std::move(opened.handle), path, log,
                                                          follower_, observer_);
    }
    return opened;
}

const std::vector<sim::LoggedCommand>& RecordingTransport::Log(
    const std::string& devicePath) const {
    // Static, because the caller gets a reference that must stay valid after the return.
    static const std::vector<sim::LoggedCommand> kNone;
    const auto found = logs_.find(devicePath);
    return found == logs_.end() ? kNone : found->second.commands;
}

}  // namespace fwpak::drive
