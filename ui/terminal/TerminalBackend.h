// A terminal front-end of the form layer: message boxes, plain messages and the status texts of
// the group box are printed as the window shows them, questions are asked on the terminal (or
// answered Yes when the user said so beforehand), and the progress bar is drawn only when the
// output is a terminal.
#pragma once

#include <iosfwd>
#include <string>

#include "ui/Backend.h"

namespace fwpak::ui::terminal {

struct TerminalOptions {
    bool assumeYes = false;        // answer every Yes/No question Yes ...
    bool restartAnswersNo = true;  // ... except the restart question, always answered No
    bool drawProgress = false;     // the output is a terminal
};

class TerminalBackend : public Backend {
  public:
    TerminalBackend(std::ostream& out, std::istream& in, TerminalOptions options);

    void Changed(const Control& control) override;
    void Repaint(const Control& control) override;
    Answer MessageBox(const std::string& text, const std::string& title, Icon icon,
                      Buttons buttons) override;
    void ShowMessage(const std::string& text) override;
    void SetCursor(Cursor) override {}

    // Whether any question was answered No (or could not be answered).
    bool Declined() const { return declined_; }
    // Number of Yes/No questions asked so far.
    int QuestionsAsked() const { return questionsAsked_; }

  private:
    void ShowStatus(const std::string& caption);
    void DrawProgress(int min, int max, int position);
    void EndProgressLine();
    Answer Ask(bool restartQuestion);

    std::ostream& out_;
    std::istream& in_;
    TerminalOptions options_;
    bool progressShown_ = false;
    bool declined_ = false;
    int questionsAsked_ = 0;
};

// The restart question's text: the terminal never restarts the machine.
inline constexpr const char* kRestartQuestion =
    "The system needs to be restarted for the changes to take effect ?";

}  // namespace fwpak::ui::terminal
