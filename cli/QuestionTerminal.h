// Where fwpak-cli flash asks its questions: on the standard streams when both the input and the
// error stream are a terminal; otherwise on the controlling terminal, as programs that ask for a
// password do, so that a question never goes to a file while the person waits at a silent
// terminal. With neither, nothing can be asked.
#pragma once

#include <fstream>

#include "cli/Commands.h"
#include "ui/terminal/TerminalBackend.h"

namespace fwpak::cli {

class QuestionTerminal {
  public:
    // False when there is no terminal to ask on.
    bool Open(const CliContext& context);
    // Has `backend` ask on the controlling terminal when that is where questions go.
    void Connect(ui::terminal::TerminalBackend& backend);

  private:
    std::ifstream in_;
    std::ofstream out_;
};

}  // namespace fwpak::cli
