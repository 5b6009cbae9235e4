// What a front-end (Qt window, Win32 window, terminal, or the tests' headless double) provides
// to the form layer. Controls keep their own state and tell the backend when it changed.
#pragma once

#include <string>

namespace fwpak::ui {

class Control;

enum class Icon { None, Warning, Error, Question };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };
enum class Cursor { Default, Hourglass };

// What a box asks, for a front-end that may answer on the user's behalf (the terminal's yes given
// beforehand): it decides from this, never from the box's text. The windows ignore it.
enum class Question {
    Plain,          // a message, or a question a yes given beforehand answers
    OlderFirmware,  // the confirmation of a package older than the drive's firmware
    SameFirmware,   // the confirmation of the package the drive has already (a reinstall)
    Restart,        // the offer to restart the computer after a flash
};

class Backend {
  public:
    virtual ~Backend() = default;

    // A control's state changed; the front-end shows it when it next paints.
    virtual void Changed(const Control& control) = 0;
    // Show the control's current state at once (the window's loop is not running).
    virtual void Repaint(const Control& control) = 0;

    // A modal message box; returns the button pressed. `question` has no default: whoever
    // shows or forwards a box says what it asks, so a restart offer never passes as a plain
    // question.
    virtual Answer MessageBox(const std::string& text, const std::string& title, Icon icon,
                              Buttons buttons, Question question) = 0;
    // A plain modal message with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;

    virtual void SetCursor(Cursor cursor) = 0;
};

}  // namespace fwpak::ui
