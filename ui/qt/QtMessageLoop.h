// The message loop of the Qt window: shows the window and runs until it closes.
#pragma once

#include "ui/MessageLoop.h"
#include "ui/qt/QtBackend.h"

namespace fwpak::ui::qt {

class QtMessageLoop : public MessageLoop {
  public:
    explicit QtMessageLoop(QtBackend& backend) : backend_(backend) {}

    // Connects the window to the controls, shows it and runs the application's loop. Each
    // handler runs under the window's busy guard (QtFormWindow::BeginBusy). An exception that
    // escapes a handler is shown in the exception box and the loop goes on; a quit request
    // posted by a handler ends the loop.
    void Run(FlashFormControls& controls, Application& application) override;

  private:
    QtBackend& backend_;
};

}  // namespace fwpak::ui::qt
