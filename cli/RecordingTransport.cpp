/*
 * Wraps each handle that the inner transport opens in one that logs every command after it has
 * run. The logs belong to the transport and are keyed by device path, so opening the same device
 * again continues its earlier log.
 */
#include "cli/RecordingTransport.h"

namespace fwpak::cli {

namespace {

class RecordingHandle : public drive::DeviceHandle {
  public:
    RecordingHandle(std::unique_ptr<drive::DeviceHandle> inner, std::string devicePath,
                    std::vector<drive::sim::LoggedCommand>& log,
                    const RecordingTransport::CommandObserver& observer)
        : inner_(std::move(inner)),
          devicePath_(std::move(devicePath)),
          log_(log),
          observer_(observer) {}

    drive::CommandOutcome Execute(const drive::ScsiCommand& command) override {
        const drive::CommandOutcome outcome = inner_->Execute(command);
        // Logged after the call because the entry includes the outcome. Of the data only the
        // length is kept, not the bytes.
        log_.push_back({command.cdb, command.direction, static_cast<uint32_t>(command.data.size()),
                        command.timeoutSeconds, outcome});
        if (observer_) observer_(devicePath_, log_.back());
        return outcome;
    }

  private:
    std::unique_ptr<drive::DeviceHandle> inner_;
    std::string devicePath_;
    std::vector<drive::sim::LoggedCommand>& log_;
    // Held by reference, so an observer set after the device was opened is still called.
    const RecordingTransport::CommandObserver& observer_;  // the transport's, which outlives it
};

}  // namespace

drive::OpenOutcome RecordingTransport::Open(const drive::DeviceAddress& address,
                                            drive::OpenMode mode) {
    drive::OpenOutcome opened = Inner().Open(address, mode);
    // A failed open is passed on unchanged and creates no log entry.
    if (opened.handle) {
        // std::map keeps references to its values valid while other devices are added.
        const std::string path = Inner().DevicePath(address);
        auto& log = logs_[path];
        opened.handle =
            std::make_unique<RecordingHandle>(std::move(opened.handle), path, log, observer_);
    }
    return opened;
}

const std::vector<drive::sim::LoggedCommand>& RecordingTransport::Log(
    const std::string& devicePath) const {
    // A static empty list, so that the returned reference stays valid for a path that was never
    // opened.
    static const std::vector<drive::sim::LoggedCommand> kNone;
    const auto found = logs_.find(devicePath);
    return found == logs_.end() ? kNone : found->second;
}

}  // namespace fwpak::cli
