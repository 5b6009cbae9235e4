// The platform of a window program during a flash: its waits keep the window answering. The
// drive's becoming-ready polls wait many times between short commands, for up to seconds in
// all; a window that reads no messages for 5 s is declared "Not Responding" and offered to be
// ended. A wait is cut into pieces no longer than the interval, and `keepAnswering` runs before
// each piece (the window's own guard decides what it may process: never user input).
#pragma once

#include <algorithm>
#include <functional>

#include "platform/ForwardingPlatform.h"

namespace fwpak::platform {

class AnsweringPlatform : public ForwardingPlatform {
  public:
    AnsweringPlatform(Platform& inner, std::function<void()> keepAnswering,
                      unsigned intervalMilliseconds = 50)
        : ForwardingPlatform(inner),
          keepAnswering_(std::move(keepAnswering)),
          interval_(std::max(1u, intervalMilliseconds)) {}

    void Wait(unsigned milliseconds) override {
        do {
            if (keepAnswering_) keepAnswering_();
            const unsigned piece = std::min(milliseconds, interval_);
            Inner().Wait(piece);
            milliseconds -= piece;
        } while (milliseconds > 0);
    }

  private:
    std::function<void()> keepAnswering_;
    unsigned interval_;
};

}  // namespace fwpak::platform
