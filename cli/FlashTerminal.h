// The terminal a flash runs on, as the global options set it: the progress bar unless quiet,
// each command sent to a drive when verbose, and a drive error's numbers in words after the
// message that shows them.
#pragma once

#include "cli/Commands.h"
#include "cli/RecordingTransport.h"
#include "ui/terminal/TerminalBackend.h"

namespace fwpak::cli {

// `assumeYes`: every question but the restart is answered Yes. `onTerminal`: the stream the
// flash is shown on is a terminal (the bar is drawn there only).
ui::terminal::TerminalOptions FlashTerminalOptions(const CliContext& context, bool assumeYes,
                                                   bool onTerminal);

// The recorder passes every command of the flash; the backend must outlive its commands.
void ConnectFlashTerminal(const CliContext& context, ui::terminal::TerminalBackend& backend,
                          RecordingTransport& recorder);

}  // namespace fwpak::cli
