// The program's entry: the window between the application object and the message loop.
#include "app/EntryPoint.h"

#include <exception>

#include "app/Main.h"
#include "app/Texts.h"
#include "integrity/FileIntegrityRead.h"

namespace fwpak::app {

namespace {

// What start-up's drive scan found.
void CollectScan(const TFlashForm& form, ProgramOutcome& outcome) {
    if (form.Drives == nullptr) return;
    // A drive refused as in use when its list line was asked counts as one left out as in use.
    const auto& held = form.DrivesHeldWhileListed();
    // Count still includes the drives found in use while listed. With 3 kept and 1 of them held, 2
    // are reported as listed and the held one joins those left out, so no drive is counted twice.
    outcome.drivesListed = form.Drives->Count() - static_cast<int>(held.size());
    outcome.drivesLeftOut = form.Drives->LeftOut();
    outcome.drivesLeftOut.insert(outcome.drivesLeftOut.end(), held.begin(), held.end());
}

// What the window reports once its loop has ended.
void Collect(const TFlashForm& form, ProgramOutcome& outcome) {
    CollectScan(form, outcome);
    outcome.lastFlash = form.LastFlash();
    // With no drive selected the path and product id stay empty.
    if (form.CurDrive != nullptr) {
        outcome.selectedDevice = form.CurDrive->DevicePath();
        outcome.productId = form.CurDrive->ProductId();
    }
    outcome.revisionBefore = form.RevisionBeforeFlash();
    // After a completed flash the drive was asked anew; no revision when it did not answer.
    if (outcome.lastFlash == FlashResult::Completed && form.CurDrive != nullptr &&
        form.CurDrive->IdentityKnown()) {
        outcome.revisionAfter = form.CurDrive->Revision();
    }
    // Critical wins if both flags are set. Plain means neither is, the case in which
    // RunFlashPhases downloads no profile.
    outcome.method = form.CriticalMethod ? "critical" : form.ProfileMethod ? "profile" : "plain";
    outcome.lastPhase = form.LastPhase();
    outcome.failure = form.LastFailure();
    const int entry = form.FlashedEntry();
    // RefreshDriveEntry replaces the line in place, so the index noted at the click still names
    // the flashed drive, now with its new identity. The range check guards the subscript below.
    if (outcome.lastFlash == FlashResult::Completed && entry >= 0 &&
        entry < form.ComboBox.Count()) {
        outcome.flashedEntry = form.ComboBox.Items()[static_cast<std::size_t>(entry)];
    }
}

}  // namespace

std::string SelfCheckMessage(const std::filesystem::path& executable,
                             const integrity::SignatureVerifier& verifier) {
    const auto read = integrity::ReadFileIntegrity(executable, verifier);
    // An unreadable file and an undamaged one both give the empty text, which the caller takes as
    // leave to go on.
    if (!read.Ok() || !read.integrity->Damaged()) return {};
    // The checksum is looked at first, so a file that fails on both counts is reported for its
    // checksum.
    const std::string what = read.integrity->checksum == integrity::ChecksumState::Invalid
                                 ? "its checksum does not match its contents"
                                 : "its signature does not verify";
    return "This program's file is damaged (" + what +
           "): it was changed or broken after its maker wrote it. Nothing was sent to any drive. "
           "Get the program again from its maker.";
}

ProgramOutcome RunProgramWithOutcome(const ProgramParts& parts, ui::MessageLoop& loop,
                                     const std::function<void(TFlashForm&)>& formReady) {
    ProgramOutcome outcome;
    ui::Application application(parts.backend);
    application.SetTitle(ApplicationTitle);
    // This must stay ahead of the window: constructing the form runs start-up with its drive scan,
    // which a damaged program must not reach.
    if (parts.selfVerifier) {
        if (const std::string damaged =
                SelfCheckMessage(parts.platform.ExecutablePath(), *parts.selfVerifier);
            !damaged.empty()) {
            parts.backend.MessageBox(damaged, ApplicationTitle, ui::Icon::Error, ui::Buttons::Ok,
                                     ui::Question::Plain);
            outcome.startupQuit = true;
            // Set by hand, since nothing has asked the application object to terminate and its own
            // exit code would not tell of the damage.
            outcome.exitCode = 1;
            return outcome;
        }
    }
    try {
        // The form lives only inside this try block, so whatever the outcome needs from it has to
        // be copied before the block ends. If the constructor or the loop throws, Collect is
        // skipped and those fields keep their defaults.
        TFlashForm form(FormServices{application, parts.platform, parts.transport,
                                     package::PackageView(parts.packageRegion), parts.edition});
        if (application.QuitRequested()) {
            // No click can have happened yet, so only the scan is worth collecting.
            CollectScan(form, outcome);
            outcome.startupQuit = true;
            outcome.exitCode = application.ExitCode();
            return outcome;
        }
        if (formReady) formReady(form);
        loop.Run(form.Controls, application);
        Collect(form, outcome);
    } catch (const std::exception& error) {
        application.ShowException(error.what());
        outcome.exceptionShown = true;
    }
    // The application object outlives the form, so its exit code can still be read here, after a
    // normal end and after a shown exception alike.
    outcome.exitCode = application.ExitCode();
    return outcome;
}

int RunProgram(const ProgramParts& parts, ui::MessageLoop& loop) {
    return RunProgramWithOutcome(parts, loop).exitCode;
}

}  // namespace fwpak::app
