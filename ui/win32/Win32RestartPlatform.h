// The platform of the Win32 window program, whose restart first ends the window's busy state.
// The restart is asked for from inside the FLASH handler, and the system asks every window at
// once whether the session may end (WM_QUERYENDSESSION reaches the window even for a forced
// reboot on current Windows): a window still busy, with its shutdown-block reason still set,
// would refuse the very restart the user just chose.
#pragma once

#include "platform/ForwardingPlatform.h"
#include "ui/win32/Win32FormWindow.h"

namespace fwpak::ui::win32 {

class Win32RestartPlatform : public platform::ForwardingPlatform {
  public:
    Win32RestartPlatform(platform::Platform& inner, Win32FormWindow& window)
        : ForwardingPlatform(inner), window_(window) {}

    platform::RestartOutcome Restart() override {
        window_.EndBusy();
        return Inner().Restart();
    }

  private:
    Win32FormWindow& window_;
};

}  // namespace fwpak::ui::win32
