// One run of a flasher's package on a terminal, through the same program entry as the window
// programs, with the terminal's message loop.
#include "cli/FlashSession.h"

#include <algorithm>

#include "app/EntryPoint.h"
#include "app/Main.h"
#include "cli/ExitCode.h"
#include "common/TerminalText.h"
#include "drive/Transport.h"
#include "ui/terminal/TerminalLoop.h"

namespace fwpak::cli {

namespace {

// The devices start-up found, when it kept none of them and each was refused because another
// program holds it: the drive is in use, not missing.
std::vector<std::string> DrivesHeldElsewhere(const app::ProgramOutcome& outcome) {
    const auto& leftOut = outcome.drivesLeftOut;
    const bool everyOneLocked =
        std::all_of(leftOut.begin(), leftOut.end(), [](const drive::LeftOutDevice& device) {
            return device.failure.errorKind == drive::ErrorKind::InUse;
        });
    std::vector<std::string> paths;
    if (outcome.drivesListed != 0 || leftOut.empty() || !everyOneLocked) return paths;
    for (const auto& device : leftOut) paths.push_back(device.devicePath);
    return paths;
}

// Whether every device start-up left out was refused by a Fwpak program's drive lock (rather
// than by the system on another program's behalf).
bool HeldByFwpak(const app::ProgramOutcome& outcome) {
    return std::all_of(outcome.drivesLeftOut.begin(), outcome.drivesLeftOut.end(),
                       [](const drive::LeftOutDevice& device) {
                           return device.failure.errorCode == drive::kErrorDriveLocked;
                       });
}

int ExitCodeOf(const app::ProgramOutcome& outcome, bool drivesInUse) {
    if (outcome.exceptionShown) return kExitFailed;
    if (drivesInUse) return kExitNotAllowed;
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
    ui::Backend& shownOn = parts.shownOn != nullptr ? *parts.shownOn : parts.backend;
    ui::terminal::TerminalLoop loop(parts.out, shownOn, false);
    const app::ProgramOutcome outcome = app::RunProgramWithOutcome(
        {shownOn, parts.platform, parts.transport, parts.edition, parts.package.Bytes()}, loop,
        [&parts](app::TFlashForm& form) {
            form.AskBeforeEmptyProfile(parts.emptyProfileQuestion);
            form.OnDriveFailure = parts.onDriveFailure;
        });

    // Whatever is printed next, here or on the error stream, starts on a line of its own.
    parts.backend.EndProgressLine();
    FlashSessionResult result;
    result.drivesInUse = DrivesHeldElsewhere(outcome);
    result.heldByFwpak = !result.drivesInUse.empty() && HeldByFwpak(outcome);
    result.exitCode = ExitCodeOf(outcome, !result.drivesInUse.empty());
    result.devicePath = outcome.selectedDevice;
    result.outcome = outcome;
    if (!outcome.flashedEntry.empty()) {
        parts.out << "\nDrive list now shows:\n    " << text::TerminalSafeLine(outcome.flashedEntry)
                  << "\n";
    }
    return result;
}

std::string DrivesInUseMessage(const std::vector<std::string>& paths, bool byFwpak) {
    std::string named;
    for (const auto& path : paths) named += (named.empty() ? "" : ", ") + path;
    const bool one = paths.size() == 1;
    return named + (one ? " is" : " are") +
           (byFwpak ? " in use by another Fwpak program (a flash, or a drive list asking it)"
                    : " in use by another program") +
           "; nothing was sent to " + (one ? "it" : "them") +
           ": try again once that program has finished";
}

}  // namespace fwpak::cli
