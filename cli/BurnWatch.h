// The flash's drive commands as fwpak-cli sends them: each runs on a worker (AnsweringTransport,
// as in the window programs) while the main loop keeps watch. The burn is one command of up to
// 3 minutes that must not be stopped; while it runs, the bar shows the seconds gone, and a
// request to end the program (Ctrl-C, SIGTERM, the terminal closed) is answered at once with
// why the program waits. The request still ends nothing: the flash sequence decides, as before.
#pragma once

#include <chrono>
#include <cstdint>

#include "drive/AnsweringTransport.h"
#include "platform/Platform.h"
#include "ui/terminal/TerminalBackend.h"

namespace fwpak::cli {

// Said on the terminal when a request to stop arrives during the burn.
inline constexpr const char* kStopWaitsForBurn =
    "The drive is writing its flash chip: stopping now would leave it unusable. Fwpak will stop "
    "when the burn ends (up to 3 minutes).";

class BurnWatch : public drive::ForwardingTransport {
  public:
    explicit BurnWatch(drive::Transport& inner,
                       std::chrono::milliseconds interval = std::chrono::milliseconds(100));

    // Where the watch reads the clock and the requests and shows what it sees; until called it
    // shows nothing. Both must outlive the commands.
    void ShowOn(platform::Platform& platform, ui::terminal::TerminalBackend& backend);

    drive::OpenOutcome Open(const drive::DeviceAddress& address, drive::OpenMode mode) override;

    // Called by the commands, on the main loop's thread.
    void BurnBegins();
    void BurnEnds();

  private:
    void KeepWatch();

    drive::AnsweringTransport answering_;
    platform::Platform* platform_ = nullptr;
    ui::terminal::TerminalBackend* backend_ = nullptr;
    bool burning_ = false;
    bool stopAnswered_ = false;
    uint64_t burnStart_ = 0;
    int64_t shownSeconds_ = -1;
};

}  // namespace fwpak::cli
