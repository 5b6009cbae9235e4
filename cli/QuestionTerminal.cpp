/*
 * Opens the controlling terminal only when standard input or the error stream is not a terminal,
 * and leaves both file streams closed otherwise, which is how Connect knows whether to redirect
 * the questions.
 */
#include "cli/QuestionTerminal.h"

namespace fwpak::cli {

namespace {

// The process's controlling terminal, where it has one.
constexpr const char* kControllingTerminal = "/dev/tty";

}  // namespace

bool QuestionTerminal::Open(const CliContext& context) {
    if (context.stdinIsTerminal && context.stderrIsTerminal) return true;
    in_.open(kControllingTerminal);
    out_.open(kControllingTerminal);
    // Both directions are needed, so a half-opened pair is closed again.
    if (in_.is_open() && out_.is_open()) return true;
    in_.close();
    out_.close();
    return false;
}

void QuestionTerminal::Connect(ui::terminal::TerminalBackend& backend) {
    if (in_.is_open() && out_.is_open()) backend.AskOn(out_, in_);
}

}  // namespace fwpak::cli
