// A front-end's message loop: shows the window's controls and forwards the user's events to
// them until the window closes or the application is asked to quit.
#pragma once

#include "ui/Application.h"
#include "ui/FlashFormLayout.h"

namespace fwpak::ui {

class MessageLoop {
  public:
    virtual ~MessageLoop() = default;
    virtual void Run(FlashFormControls& controls, Application& application) = 0;
};

}  // namespace fwpak::ui
