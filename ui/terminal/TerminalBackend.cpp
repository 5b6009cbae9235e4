#include "ui/terminal/TerminalBackend.h"

#include <istream>
#include <ostream>

#include "ui/Controls.h"

namespace fwpak::ui {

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

// Message texts begin and end with line feeds of their own; print them without blank edges.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of('\n');
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of('\n');
    return text.substr(first, last - first + 1);
}

}  // namespace

TerminalBackend::TerminalBackend(std::ostream& out, std::istream& in, TerminalOptions options)
    : out_(out), in_(in), options_(options) {}

void TerminalBackend::EndProgressLine() {
    if (progressShown_) {
        out_ << "\n";
        progressShown_ = false;
    }
}

void TerminalBackend::Changed(const Control& control) {
    if (!options_.drawProgress || control.Kind() != ControlKind::ProgressBar) return;
    const auto& bar = static_cast<const ProgressBar&>(control);
    const int span = bar.Max() - bar.Min();
    const int percent = span > 0 ? (bar.Position() - bar.Min()) * 100 / span : 0;
    constexpr int kWidth = 40;
    out_ << "\r[" << std::string(static_cast<std::size_t>(percent * kWidth / 100), '#')
         << std::string(static_cast<std::size_t>(kWidth - percent * kWidth / 100), ' ') << "] "
         << percent << "%" << std::flush;
    progressShown_ = true;
}

void TerminalBackend::Repaint(const Control& control) {
    if (control.Kind() != ControlKind::GroupBox || control.Caption().empty()) return;
    EndProgressLine();
    out_ << control.Caption() << "\n" << std::flush;
}

Answer TerminalBackend::MessageBox(const std::string& text, const std::string& title, Icon icon,
                                   Buttons buttons) {
    EndProgressLine();
    out_ << "[" << (title.empty() ? IconLabel(icon) : title) << "] " << Trimmed(text) << "\n";
    if (buttons == Buttons::Ok) {
        out_ << std::flush;
        return Answer::Ok;
    }
    const bool restart = Trimmed(text) == kRestartQuestion;
    if (restart && options_.restartAnswersNo) {
        out_ << "Yes/No? No (this tool never restarts the machine)\n" << std::flush;
        return Answer::No;
    }
    if (options_.assumeYes) {
        out_ << "Yes/No? Yes\n" << std::flush;
        return Answer::Yes;
    }
    out_ << "Yes/No? " << std::flush;
    std::string reply;
    if (!std::getline(in_, reply)) reply.clear();
    const bool yes = !reply.empty() && (reply[0] == 'y' || reply[0] == 'Y');
    if (!yes) declined_ = true;
    return yes ? Answer::Yes : Answer::No;
}

void TerminalBackend::ShowMessage(const std::string& text) {
    EndProgressLine();
    out_ << Trimmed(text) << "\n" << std::flush;
}

}  // namespace fwpak::ui
