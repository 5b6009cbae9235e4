#include "cli/FlashTerminal.h"

#include "cli/DriveErrorNote.h"
#include "cli/Trace.h"

namespace fwpak::cli {

ui::terminal::TerminalOptions FlashTerminalOptions(const CliContext& context, bool assumeYes,
                                                   platform::StandardStream stream) {
    const bool onTerminal = stream == platform::StandardStream::Output ? context.stdoutIsTerminal
                                                                       : context.stderrIsTerminal;
    ui::terminal::TerminalOptions options;
    options.assumeYes = assumeYes;
    options.restartAnswersNo = true;
    options.drawProgress = onTerminal && context.verbosity != Verbosity::Quiet;
    options.progressLines = !onTerminal && context.verbosity != Verbosity::Quiet;
    options.columns = [&platform = context.platform, stream] {
        return platform.TerminalColumns(stream);
    };
    return options;
}

void ConnectFlashTerminal(const CliContext& context, ui::terminal::TerminalBackend& backend,
                          drive::RecordingTransport& recorder) {
    backend.SetMessageNote(
        [&recorder](const std::string& message) { return DriveErrorNote(message, recorder); });
    if (context.verbosity == Verbosity::Verbose) {
        recorder.OnEachCommand(
            [&backend](const std::string& devicePath, const drive::sim::LoggedCommand& command) {
                backend.ShowLine(devicePath + "  " + FormatTraceLine(command));
            });
    }
}

}  // namespace fwpak::cli
