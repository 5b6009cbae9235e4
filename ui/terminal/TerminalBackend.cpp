// A terminal front-end of the form layer: boxes, statuses and progress printed on a stream.
#include "ui/terminal/TerminalBackend.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "common/TerminalText.h"
#include "ui/Controls.h"

namespace fwpak::ui::terminal {

namespace {

const char* IconLabel(Icon icon) {
    switch (icon) {
        case Icon::Warning:
            return "Warning";
        case Icon::Error:
            return "Error";
        case Icon::Question:
            return "Question";
        case Icon::None:
            break;
    }
    return "Message";
}

// The message's own text without its leading and trailing line feeds, as LastMessage gives it.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of('\n');
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of('\n');
    return text.substr(first, last - first + 1);
}

// Prints a text as the box shows it, line feeds included, ending on a fresh line.
void PrintText(std::ostream& out, const std::string& message) {
    out << text::TerminalSafe(message);
    if (message.empty() || message.back() != '\n') out << "\n";
}

constexpr int kBarWidth = 40;
// What the bar needs beside its cells: the brackets, a blank and "100%".
constexpr int kBarFrame = 2 + 1 + 4;

// The bar's text for `percent`, with `cells` cells between its brackets; when the space left
// holds no cell, only the percentage.
std::string BarText(int percent, int cells) {
    std::string text;
    if (cells > 0) {
        const auto filled = static_cast<std::size_t>(percent * cells / 100);
        text.assign(static_cast<std::size_t>(cells) + 2, ' ');
        text.front() = '[';
        text.replace(1, filled, filled, '#');
        text.back() = ']';
        text += ' ';
    }
    text += std::to_string(percent);
    text += '%';
    return text;
}

}  // namespace

TerminalBackend::TerminalBackend(std::ostream& out, std::istream& in, TerminalOptions options)
    : out_(out), in_(in), options_(options) {}

TerminalBackend::~TerminalBackend() {
    EndProgressLine();
    out_ << std::flush;
}

void TerminalBackend::EndProgressLine() {
    if (progressShown_) {
        out_ << "\n";
        progressShown_ = false;
    }
}

// Back to the line's start, the text, and blanks over whatever the bar left beyond it: a
// shorter text drawn over a longer one leaves none of its characters behind ("99%" over
// "100%"). Blanks rather than an escape sequence, which not every console knows.
void TerminalBackend::OverwriteBar(const std::string& text) {
    out_ << "\r" << text;
    // The blanks stop short of the terminal's last column, where they would wrap.
    std::size_t blankTo = bar_.size();
    if (const std::size_t fitting = FittingWidth(); fitting > 0 && blankTo > fitting) {
        blankTo = fitting;
    }
    if (text.size() < blankTo) out_ << std::string(blankTo - text.size(), ' ');
}

// One column short of the terminal's width: a text that fills the last column leaves some
// terminals waiting to wrap, and the next carriage return would then go to a new line.
std::size_t TerminalBackend::FittingWidth() const {
    const int columns = options_.columns ? options_.columns() : 0;
    if (columns <= 0) return 0;
    return static_cast<std::size_t>(columns - 1);
}

void TerminalBackend::ShowLine(const std::string& line) {
    const std::string safe = text::TerminalSafe(line);
    if (progressShown_) {
        OverwriteBar(safe);
        out_ << "\n" << bar_;
    } else {
        out_ << safe << "\n";
    }
    out_ << std::flush;
}

// Every caption the group box gets is a status text the user sees (those set without an
// immediate repaint appear when the window next paints); each is printed once, when set.
void TerminalBackend::Changed(const Control& control) {
    if (control.Kind() == ControlKind::GroupBox) {
        ShowStatus(control.Caption());
    } else if (control.Kind() == ControlKind::ProgressBar &&
               (options_.drawProgress || options_.progressLines)) {
        const auto& bar = static_cast<const ProgressBar&>(control);
        DrawProgress(bar.Min(), bar.Max(), bar.Position());
    }
}

void TerminalBackend::Repaint(const Control&) {}

void TerminalBackend::ShowStatus(const std::string& caption) {
    if (caption.empty()) return;
    EndProgressLine();
    out_ << text::TerminalSafeLine(caption) << "\n" << std::flush;
}

// A bar back at its start is taken off the screen: the window shows an empty bar then.
void TerminalBackend::DrawProgress(int min, int max, int position) {
    const int span = max - min;
    if (position <= min || span <= 0) {
        lastTenth_ = -1;
        if (progressShown_) {
            OverwriteBar("");
            out_ << "\r" << std::flush;
            progressShown_ = false;
        }
        return;
    }
    // The control keeps its position within its range; a bar never grows wider than its frame.
    const int done = position < max ? position - min : span;
    const int percent = static_cast<int>(static_cast<long long>(done) * 100 / span);
    if (!options_.drawProgress) {
        PrintProgressLine(percent);
        return;
    }
    barMin_ = min;
    barMax_ = max;
    barPosition_ = position;
    int cells = kBarWidth;
    const std::size_t fitting = FittingWidth();
    if (fitting > 0) {
        cells = std::min(cells,
                         static_cast<int>(fitting) - static_cast<int>(elapsed_.size()) - kBarFrame);
    }
    std::string bar = BarText(percent, cells) + elapsed_;
    if (fitting > 0 && bar.size() > fitting) bar.clear();  // not even the percentage fits
    if (progressShown_) {
        OverwriteBar(bar);
    } else {
        out_ << "\r" << bar;
    }
    bar_ = bar;
    out_ << std::flush;
    progressShown_ = true;
}

void TerminalBackend::ShowElapsed(int seconds) {
    elapsed_ = seconds < 0 ? std::string() : " " + std::to_string(seconds) + " s";
    if (options_.drawProgress && progressShown_) DrawProgress(barMin_, barMax_, barPosition_);
}

// A line each time the bar passes a tenth of its range (10 %, 20 % ... 100 %), never twice for
// the same tenth: a log shows the progress without a line per step.
void TerminalBackend::PrintProgressLine(int percent) {
    const int tenth = percent / 10;
    if (tenth <= lastTenth_ || tenth == 0) return;
    lastTenth_ = tenth;
    out_ << BarText(percent, kBarWidth) << "\n" << std::flush;
}

Answer TerminalBackend::MessageBox(const std::string& text, const std::string& title, Icon icon,
                                   Buttons buttons, Question question) {
    EndProgressLine();
    std::string box = std::string("[") + IconLabel(icon) + "]";
    if (!title.empty()) box += " " + text::TerminalSafeLine(title);
    box += "\n" + text::TerminalSafe(text);
    if (text.empty() || text.back() != '\n') box += "\n";
    out_ << box;
    if (buttons == Buttons::Ok) {
        lastMessage_ = Trimmed(text);
        out_ << "[OK]\n" << std::flush;
        return Answer::Ok;
    }
    // What the box asks decides how a yes given beforehand answers it; its text never does.
    RefusedWarning notCovered = RefusedWarning::None;
    if (question == Question::OlderFirmware && !options_.allowOlder) {
        notCovered = RefusedWarning::Older;
    }
    if (question == Question::SameFirmware && !options_.allowReinstall) {
        notCovered = RefusedWarning::Reinstall;
    }
    // A warning the yes given beforehand answers only because its flag allows it: the flag let
    // the flash through.
    if (options_.assumeYes && notCovered == RefusedWarning::None) {
        if (question == Question::OlderFirmware) answeredByFlag_ = RefusedWarning::Older;
        if (question == Question::SameFirmware) answeredByFlag_ = RefusedWarning::Reinstall;
    }
    return Ask(question == Question::Restart, notCovered, box);
}

Answer TerminalBackend::Ask(bool restartQuestion, RefusedWarning notCovered,
                            const std::string& box) {
    ++questionsAsked_;
    if (restartQuestion && options_.restartAnswersNo) {
        out_ << kQuestionPrompt << "No (this tool never restarts the machine)\n" << std::flush;
        return Answer::No;
    }
    if (options_.assumeYes && notCovered != RefusedWarning::None) {
        out_ << kQuestionPrompt << "No (not answered beforehand)\n" << std::flush;
        refused_ = notCovered;
        declined_ = true;
        return Answer::No;
    }
    if (options_.assumeYes) {
        out_ << kQuestionPrompt << "Yes\n" << std::flush;
        return Answer::Yes;
    }
    Answer answer;
    if (askOut_ != nullptr && askIn_ != nullptr) {
        *askOut_ << box;
        answer = ReadAnswer(*askOut_, *askIn_, restartQuestion);
        out_ << kQuestionPrompt << (answer == Answer::Yes ? "Yes" : "No") << "\n" << std::flush;
    } else {
        answer = ReadAnswer(out_, in_, restartQuestion);
    }
    if (answer != Answer::Yes) declined_ = true;
    return answer;
}

namespace {

// The answer without the blanks around it, in lower case (ASCII).
std::string Normalised(const std::string& reply) {
    const auto first = reply.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = reply.find_last_not_of(" \t\r");
    std::string word = reply.substr(first, last - first + 1);
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return word;
}

}  // namespace

Answer TerminalBackend::ReadAnswer(std::ostream& out, std::istream& in, bool restartQuestion) {
    for (;;) {
        out << kQuestionPrompt << std::flush;
        std::string reply;
        const bool typed = static_cast<bool>(std::getline(in, reply));
        if (!typed) out << "\n";
        const std::string word = typed ? Normalised(reply) : std::string();
        if (word == "y" || word == "yes") return Answer::Yes;
        if (word == "n" || word == "no") return Answer::No;
        if (word.empty()) {
            if (!restartQuestion) out << kNotConfirmed << "\n" << std::flush;
            return Answer::No;
        }
        out << kAnswerYesOrNo << "\n";
    }
}

void TerminalBackend::ShowMessage(const std::string& text) {
    lastMessage_ = Trimmed(text);
    EndProgressLine();
    out_ << "[Message]\n";
    PrintText(out_, text);
    if (messageNote_) {
        if (const std::string note = messageNote_(text); !note.empty()) PrintText(out_, note);
    }
    out_ << "[OK]\n" << std::flush;
}

}  // namespace fwpak::ui::terminal
