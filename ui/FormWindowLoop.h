// The message loop of every window front-end, and the one policy for what surrounds a user
// event: the window is bound to the form's controls, shown, and each user event runs as a
// handler under the window's busy guard.
#pragma once

#include <functional>

#include "ui/Backend.h"
#include "ui/FormWindow.h"
#include "ui/MessageLoop.h"

namespace fwpak::ui {

// Runs one user event. A command that arrives while a handler runs (the window system let it
// through, an accessibility tool pressed FLASH, another program sent a notification) starts no
// handler inside it: it is dropped, and the lists show again what their controls hold (the sender
// may have moved their selection). Otherwise the event runs under the busy guard; an exception
// that escapes it is shown in the exception box and the window goes on; afterwards a quit request
// ends the loop and a closed form closes the window.
void DispatchUserEvent(FormWindow& window, Backend& backend, Application& application,
                       FlashFormControls& controls, const std::function<void()>& event);

class FormWindowLoop : public MessageLoop {
  public:
    FormWindowLoop(FormWindow& window, Backend& backend) : window_(window), backend_(backend) {}

    // Binds the window to the controls with DispatchUserEvent, shows every control's state,
    // shows the window and runs until it closes or a handler asks to quit. A form closed or a
    // quit requested before (by start-up) ends it before the window shows.
    void Run(FlashFormControls& controls, Application& application) override;

  private:
    FormWindow& window_;
    Backend& backend_;
};

}  // namespace fwpak::ui
