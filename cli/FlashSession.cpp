// One run of a flasher's package on a terminal, through the same program entry as the window
// programs, with the terminal's message loop.
#include "cli/FlashSession.h"

#include "app/EntryPoint.h"
#include "app/Main.h"
#include "cli/ExitCode.h"
#include "common/TerminalText.h"
#include "ui/terminal/TerminalLoop.h"

namespace fwpak::cli {

namespace {

int ExitCodeOf(const app::ProgramOutcome& outcome) {
    if (outcome.exceptionShown) return kExitFailed;
    switch (outcome.lastFlash) {
        case app::FlashResult::Completed:
            return kExitDone;
        case app::FlashResult::Failed:
            return kExitFailed;
        case app::FlashResult::Interrupted:
            return kExitInterruptedBeforeBurn;
        case app::FlashResult::BurnFailed:
            return kExitBurnFailed;
        case app::FlashResult::NotAllowed:
        case app::FlashResult::DriveInUse:
            return kExitNotAllowed;
        case app::FlashResult::Declined:
        case app::FlashResult::NothingEligible:
            break;
    }
    return kExitNothingDone;
}

}  // namespace

FlashSessionResult RunFlashSession(const FlashSessionParts& parts) {
    ui::terminal::TerminalLoop loop(parts.out, parts.backend, false);
    const app::ProgramOutcome outcome = app::RunProgramWithOutcome(
        {parts.backend, parts.platform, parts.transport, parts.edition, parts.package.Bytes()},
        loop, [&parts](app::TFlashForm& form) {
            form.AskBeforeEmptyProfile(parts.emptyProfileQuestion);
            form.OnDriveFailure = parts.onDriveFailure;
        });

    // Whatever is printed next, here or on the error stream, starts on a line of its own.
    parts.backend.EndProgressLine();
    FlashSessionResult result;
    result.exitCode = ExitCodeOf(outcome);
    result.devicePath = outcome.selectedDevice;
    result.outcome = outcome;
    if (!outcome.flashedEntry.empty()) {
        parts.out << "\nDrive list now shows:\n    " << text::TerminalSafeLine(outcome.flashedEntry)
                  << "\n";
    }
    return result;
}

}  // namespace fwpak::cli
