/*
 * Each handle opened here is wrapped so that a burn command marks its start and end on the watch
 * around the blocking inner call. While that call waits, the answering transport calls back into
 * the watch, which shows the time gone and answers a request to stop.
 */
#include "cli/BurnWatch.h"

#include "drive/ForwardingDeviceHandle.h"

namespace fwpak::cli {

namespace {

constexpr uint8_t kWriteBuffer = 0x3B;
constexpr std::size_t kControlByte = 9;
constexpr uint8_t kControlBurn = 0x80;
constexpr uint8_t kControlBurnAll = 0xA0;

// The opcode alone does not decide: a write-buffer command with any other control byte passes
// through unwatched.
bool IsBurn(const drive::ScsiCommand& command) {
    const uint8_t control = command.cdb[kControlByte];
    return command.cdb[0] == kWriteBuffer &&
           (control == kControlBurn || control == kControlBurnAll);
}

class WatchedHandle : public drive::ForwardingDeviceHandle {
  public:
    WatchedHandle(std::unique_ptr<drive::DeviceHandle> inner, BurnWatch& watch)
        : ForwardingDeviceHandle(std::move(inner)), watch_(watch) {}

    drive::CommandOutcome Execute(const drive::ScsiCommand& command) override {
        if (!IsBurn(command)) return Inner().Execute(command);
        watch_.BurnBegins();
        const drive::CommandOutcome outcome = Inner().Execute(command);
        watch_.BurnEnds();
        return outcome;
    }

  private:
    BurnWatch& watch_;
};

}  // namespace

BurnWatch::BurnWatch(drive::Transport& inner, std::chrono::milliseconds interval)
    : ForwardingTransport(inner),
      answering_(
          inner, [this] { KeepWatch(); }, interval) {}

void BurnWatch::ShowOn(platform::Platform& platform, ui::terminal::TerminalBackend& backend) {
    platform_ = &platform;
    backend_ = &backend;
}

drive::OpenOutcome BurnWatch::Open(const drive::DeviceAddress& address, drive::OpenMode mode) {
    // Opened through the answering transport, not the inner one, or no callback would come while a
    // command runs.
    drive::OpenOutcome opened = answering_.Open(address, mode);
    if (opened.handle)
        opened.handle = std::make_unique<WatchedHandle>(std::move(opened.handle), *this);
    return opened;
}

void BurnWatch::BurnBegins() {
    burning_ = true;
    // No real count equals -1, so the first check of each burn shows its seconds even when that is
    // 0.
    shownSeconds_ = -1;
    if (platform_ != nullptr) burnStart_ = platform_->ElapsedMilliseconds();
}

void BurnWatch::BurnEnds() {
    burning_ = false;
    if (backend_ != nullptr) backend_->ShowElapsed(-1);
}

// Between the worker's checks, on the main loop's thread: the only thread that prints.
void BurnWatch::KeepWatch() {
    if (!burning_ || platform_ == nullptr || backend_ == nullptr) return;
    const bool stopRequested = platform_->TerminationRequested();
    // The flag is not cleared when a burn begins, so the line appears once per watch, however many
    // checks or burns follow.
    if (stopRequested && !stopAnswered_) {
        backend_->ShowLine(kStopWaitsForBurn);
        stopAnswered_ = true;
    }
    // Whole seconds, rounded down: 2999 ms gives 2, and checks within the same second redraw
    // nothing.
    const auto seconds =
        static_cast<int64_t>((platform_->ElapsedMilliseconds() - burnStart_) / 1000);
    if (seconds != shownSeconds_) {
        backend_->ShowElapsed(static_cast<int>(seconds));
        shownSeconds_ = seconds;
    }
}

}  // namespace fwpak::cli
