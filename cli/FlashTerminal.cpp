/*
 * Sets up how a flash is shown on a terminal. FlashTerminalOptions picks the progress style from
 * the stream and the verbosity. ConnectFlashTerminal then ties drive events to the backend, with a
 * shared note carrying an error's description from the failure callback to the message that
 * follows.
 */
#include "cli/FlashTerminal.h"

#include <memory>
#include <utility>

#include "cli/Trace.h"
#include "drive/SenseDecoding.h"

namespace fwpak::cli {

ui::terminal::TerminalOptions FlashTerminalOptions(const CliContext& context, bool assumeYes,
                                                   platform::StandardStream stream) {
    const bool onTerminal = stream == platform::StandardStream::Output ? context.stdoutIsTerminal
                                                                       : context.stderrIsTerminal;
    ui::terminal::TerminalOptions options;
    options.assumeYes = assumeYes;
    options.restartAnswersNo = true;
    // At most one of the two progress styles is on, and Quiet turns off both.
    options.drawProgress = onTerminal && context.verbosity != Verbosity::Quiet;
    options.progressLines = !onTerminal && context.verbosity != Verbosity::Quiet;
    // The width is looked up at each call, not fixed here. The lambda holds a reference to the
    // platform, which must therefore outlive the options.
    options.columns = [&platform = context.platform, stream] {
        return platform.TerminalColumns(stream);
    };
    return options;
}

std::function<void(const app::FlashFailure&)> ConnectFlashTerminal(
    const CliContext& context, ui::terminal::TerminalBackend& backend,
    drive::RecordingTransport& recorder) {
    // The window tells of a failed command just before it shows the command's message.
    auto note = std::make_shared<std::string>();
    // Taking the note also empties it, so one failure's description is not repeated after a later
    // message. The shared pointer keeps the text alive in both callbacks after this function
    // returns.
    backend.SetMessageNote([note](const std::string&) { return std::exchange(*note, {}); });
    if (context.verbosity == Verbosity::Verbose) {
        recorder.OnEachCommand(
            [&backend](const std::string& devicePath, const drive::sim::LoggedCommand& command) {
                backend.ShowLine(devicePath + "  " + FormatTraceLine(command));
            });
    }
    return [note](const app::FlashFailure& failure) {
        *note = drive::DescribeDriveError(failure.command);
    };
}

}  // namespace fwpak::cli
