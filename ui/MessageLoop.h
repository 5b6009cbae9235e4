// A front-end's message loop: shows the window of the form's controls and runs until it closes
// or the application asks to quit.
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
