// The terminal a flash runs on, as the global options set it: the progress bar unless quiet,
// each command sent to a drive when verbose, and a drive error's numbers in words after the
// message that shows them.
#pragma once

#include <functional>

#include "app/FlashResult.h"
#include "cli/Commands.h"
#include "drive/RecordingTransport.h"
#include "ui/terminal/TerminalBackend.h"

namespace fwpak::cli {

// `assumeYes`: every question but the restart is answered Yes. `stream`: the one the flash is
// shown on; on a terminal the bar is drawn as wide as the terminal allows, elsewhere it is
// printed on a line of its own per tenth of the range.
ui::terminal::TerminalOptions FlashTerminalOptions(const CliContext& context, bool assumeYes,
                                                   platform::StandardStream stream);

// The recorder passes every command of the flash; the backend must outlive its commands. Returns
// what the flash session tells of each failed drive command (FlashSessionParts::onDriveFailure):
// its numbers in words then follow its message.
std::function<void(const app::FlashFailure&)> ConnectFlashTerminal(
    const CliContext& context, ui::terminal::TerminalBackend& backend,
    drive::RecordingTransport& recorder);

}  // namespace fwpak::cli
