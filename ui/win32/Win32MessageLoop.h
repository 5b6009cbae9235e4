// The message loop of the Win32 window: shows the window and runs until it closes or the
// application asks to quit.
#pragma once

#include "ui/MessageLoop.h"
#include "ui/win32/Win32Backend.h"

namespace fwpak::ui::win32 {

class Win32MessageLoop : public MessageLoop {
  public:
    explicit Win32MessageLoop(Win32Backend& backend) : backend_(backend) {}

    // Connects the window to the form, shows it and runs the loop. Each user event runs under
    // the busy guard; an exception that escapes a handler is shown in the exception box and the
    // loop goes on; a quit request posted by a handler ends the loop. A quit request posted
    // before (by start-up) ends it before the window shows.
    void Run(FlashFormControls& controls, Application& application) override;

  private:
    Win32Backend& backend_;
};

}  // namespace fwpak::ui::win32
