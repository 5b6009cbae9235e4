// The message loop on a terminal: the window printed once, one click of its button.
#include "ui/terminal/TerminalLoop.h"

#include <ostream>

#include "common/TerminalText.h"

namespace fwpak::ui::terminal {

// Run prints the form's state through ShowWindow, then returns without a click if the button is
// disabled or the backend's answer is not Yes.
void TerminalLoop::ShowWindow(const FlashFormControls& controls) {
    out_ << "\n"
         << text::TerminalSafeLine(controls.Form.Caption()) << "\n"
         << text::TerminalSafeLine(controls.SelectDriveLabel.Caption()) << "\n";
    const auto& items = controls.ComboBox.Items();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        // Both prefixes are four characters wide, so the entries line up; an ItemIndex outside the
        // list marks none.
        out_ << (i == controls.ComboBox.ItemIndex() ? "  > " : "    ")
             << text::TerminalSafeLine(items[static_cast<std::size_t>(i)]) << "\n";
    }
    out_ << "\n";
}

void TerminalLoop::Run(FlashFormControls& controls, Application&) {
    ShowWindow(controls);
    // Tested before the question, so nobody is asked to confirm a click on a disabled button.
    if (!controls.FlashButton.Enabled()) return;
    if (askBeforeClick_ &&
        backend_.MessageBox("Click " + controls.FlashButton.Caption() + " ?", "", Icon::Question,
                            Buttons::YesNo, Question::Plain) != Answer::Yes) {
        return;
    }
    controls.FlashButton.UserClick();
}

}  // namespace fwpak::ui::terminal
