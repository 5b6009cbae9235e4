// The message loop on a terminal: prints the window as it stands after start-up (caption, the
// label, the drop-down's entries with the selected one marked), then clicks the one button
// once, after asking when told to. The window programs on a terminal and fwpak-cli use it.
#pragma once

#include <iosfwd>

#include "ui/Backend.h"
#include "ui/MessageLoop.h"

namespace fwpak::ui::terminal {

class TerminalLoop : public MessageLoop {
  public:
    // With `askBeforeClick` the user is asked "Click <caption> ?" through the backend first.
    TerminalLoop(std::ostream& out, Backend& backend, bool askBeforeClick)
        : out_(out), backend_(backend), askBeforeClick_(askBeforeClick) {}

    void Run(FlashFormControls& controls, Application& application) override;

  private:
    void ShowWindow(const FlashFormControls& controls);

    std::ostream& out_;
    Backend& backend_;
    bool askBeforeClick_;
};

}  // namespace fwpak::ui::terminal
