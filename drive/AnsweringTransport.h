// A transport that keeps the window answering while a drive command runs: each command runs on a
// worker thread, and while it has not ended the caller's thread calls `keepAnswering` at every
// interval. A burn takes up to 180 s in one command; a window that reads no messages for 5 s is
// declared "Not Responding" and offered to be ended, mid-burn. The window's own guard decides what
// keepAnswering may process (never user input), so no handler runs while a command is out.
#pragma once

#include <chrono>
#include <functional>

#include "drive/ForwardingTransport.h"

namespace fwpak::drive {

class AnsweringTransport : public ForwardingTransport {
  public:
    AnsweringTransport(Transport& inner, std::function<void()> keepAnswering,
                       std::chrono::milliseconds interval = std::chrono::milliseconds(50))
        : ForwardingTransport(inner),
          keepAnswering_(std::move(keepAnswering)),
          interval_(interval) {}

    OpenOutcome Open(const DeviceAddress& address) override;

  private:
    std::function<void()> keepAnswering_;
    std::chrono::milliseconds interval_;
};

}  // namespace fwpak::drive
