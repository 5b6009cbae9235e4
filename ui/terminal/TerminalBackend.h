// A terminal front-end of the form layer: message boxes, plain messages and the status texts of
// the group box are printed as the window shows them, questions are asked on the terminal (or
// answered Yes when the user said so beforehand), and the progress bar is drawn only when the
// output is a terminal.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "ui/Backend.h"

namespace fwpak::ui::terminal {

struct TerminalOptions {
    bool assumeYes = false;        // answer every Yes/No question Yes ...
    bool restartAnswersNo = true;  // ... except the restart question, always answered No
    bool drawProgress = false;     // the output is a terminal
    // The confirmation that warns of a package older than the drive's firmware (or the same)
    // is answered Yes beforehand only when these allow it too.
    bool allowOlder = true;
    bool allowReinstall = true;
    // The output is not a terminal (a file, a pipe, a log): instead of a bar drawn again and
    // again, the bar is printed on a line of its own each time it passes a tenth of its range.
    bool progressLines = false;
    // The terminal's width in columns, asked before each redraw (it may be resized while a
    // flash runs); the bar is drawn narrower than this, so that it never wraps. Null, or 0
    // returned: the width is not known and the bar has its full width.
    std::function<int()> columns = nullptr;
};

// Which beforehand answer a warning was refused for.
enum class RefusedWarning { None, Older, Reinstall };

class TerminalBackend : public Backend {
  public:
    TerminalBackend(std::ostream& out, std::istream& in, TerminalOptions options);
    // A bar still on the screen is ended with a line feed: the cursor is left at a line start.
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    void Changed(const Control& control) override;
    void Repaint(const Control& control) override;
    Answer MessageBox(const std::string& text, const std::string& title, Icon icon, Buttons buttons,
                      Question question) override;
    void ShowMessage(const std::string& text) override;
    void SetCursor(Cursor) override {}

    // A line the front-end adds after a plain message's text: `note` gets the text and returns
    // the line, or nothing to add none. The message itself is printed as it is.
    void SetMessageNote(std::function<std::string(const std::string& message)> note) {
        messageNote_ = std::move(note);
    }

    // Questions are asked on this terminal (the controlling terminal, when the error stream
    // goes to a file): the box and the prompt are shown there and the answer read there; the
    // error stream keeps the box and the answer given.
    void AskOn(std::ostream& out, std::istream& in) {
        askOut_ = &out;
        askIn_ = &in;
    }

    // A line of the terminal's own (a command sent to the drive, in verbose mode), printed
    // above the progress bar, which is drawn again below it.
    void ShowLine(const std::string& line);

    // The seconds a long command (the burn) has run, shown beside the bar ("99% 12 s") until
    // called with a negative number. Only where the bar is drawn on a terminal.
    void ShowElapsed(int seconds);

    // Ends the progress bar's line, so that whatever is printed next (here or on another
    // stream) starts at a line start. Nothing when no bar is on the screen.
    void EndProgressLine();

    // Whether any question was answered No (or could not be answered).
    bool Declined() const { return declined_; }
    // Number of Yes/No questions asked so far.
    int QuestionsAsked() const { return questionsAsked_; }
    // The warning the beforehand answer did not cover (answered No), if any.
    RefusedWarning Refused() const { return refused_; }
    // The warning the beforehand answer covered only because its flag allowed it (answered
    // Yes), if any.
    RefusedWarning AnsweredByFlag() const { return answeredByFlag_; }
    // The text of the last message or OK box shown; empty when none.
    const std::string& LastMessage() const { return lastMessage_; }

  private:
    void ShowStatus(const std::string& caption);
    void DrawProgress(int min, int max, int position);
    void PrintProgressLine(int percent);
    // The widest text a redraw may print without wrapping; 0 when the width is not known.
    std::size_t FittingWidth() const;
    void OverwriteBar(const std::string& text);
    Answer Ask(bool restartQuestion, RefusedWarning notCovered, const std::string& box);
    // The answer typed on the terminal, asked again until it is yes or no; Enter and the end
    // of the input are No.
    Answer ReadAnswer(std::ostream& out, std::istream& in, bool restartQuestion);

    std::ostream& out_;
    std::istream& in_;
    std::ostream* askOut_ = nullptr;
    std::istream* askIn_ = nullptr;
    TerminalOptions options_;
    bool progressShown_ = false;
    std::string bar_;      // the bar as last drawn (on the screen while progressShown_)
    std::string elapsed_;  // drawn after the percentage: " 12 s", or nothing
    int barMin_ = 0, barMax_ = 0, barPosition_ = 0;  // the bar as last drawn
    int lastTenth_ = -1;  // the tenth of the range last printed as a line (progressLines)
    std::function<std::string(const std::string&)> messageNote_;
    bool declined_ = false;
    int questionsAsked_ = 0;
    RefusedWarning refused_ = RefusedWarning::None;
    RefusedWarning answeredByFlag_ = RefusedWarning::None;
    std::string lastMessage_;
};

// How a question is asked: the answer Enter gives is in the brackets.
inline constexpr const char* kQuestionPrompt = "Yes/No [No]? ";
// Said when Enter or the end of the input answered No (never for the restart question).
inline constexpr const char* kNotConfirmed = "Not confirmed: nothing was sent to the drive.";
// Said when an answer is neither yes nor no, before the prompt again.
inline constexpr const char* kAnswerYesOrNo = "Please answer yes or no.";

}  // namespace fwpak::ui::terminal
