// One run of a flasher's package on a terminal: the window's start-up (warning, drive scan,
// eligible drives), then FLASH on the selected drive, every text printed as the window shows
// it. The exit code follows from how the window says the flash ended.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Edition.h"
#include "app/EntryPoint.h"
#include "drive/Transport.h"
#include "package/PackageView.h"
#include "platform/Platform.h"
#include "ui/terminal/TerminalBackend.h"

namespace fwpak::cli {

struct FlashSessionParts {
    package::PackageView package;  // must outlive the session
    drive::Transport& transport;
    platform::Platform& platform;
    app::Edition edition;
    ui::terminal::TerminalBackend& backend;
    std::ostream& out;
    // Told of each failed drive command before its message is shown.
    std::function<void(const app::FlashFailure&)> onDriveFailure = {};
    // Asked before an empty profile is written (app/Main.h); unset, the window's flow.
    std::function<bool(const std::array<uint8_t, 4>& flashId)> emptyProfileQuestion = nullptr;
    // What the program shows its window on, when not straight on `backend` (a stand-in that
    // passes to it); null: `backend`.
    ui::Backend* shownOn = nullptr;
};

struct FlashSessionResult {
    int exitCode = 0;
    // The drive FLASH went to (the transport's path); empty when start-up ended the run.
    std::string devicePath;
    app::ProgramOutcome outcome;
    // Start-up listed no drive because another program held every one it found (a Fwpak
    // program's drive lock, or on Windows a handle that does not share the drive): their paths.
    // Empty otherwise.
    std::vector<std::string> drivesInUse;
    // Every one of them was held by a Fwpak program's drive lock.
    bool heldByFwpak = false;
};

// Completed -> done; a phase before the burn failed (or an exception escaped) -> failed; the
// burn failed -> burn failed; a termination request before the burn -> interrupted before the
// burn; no rights to write, or the drive in use (also when start-up found every drive held by
// another Fwpak program) -> not allowed; start-up quit otherwise, the confirmation was declined,
// the edition refused the drive -> nothing done.
FlashSessionResult RunFlashSession(const FlashSessionParts& parts);

// Why nothing was flashed when start-up found the drives `paths` all held by another program:
// "/dev/sr0 is in use by another Fwpak program ..." when `byFwpak`.
std::string DrivesInUseMessage(const std::vector<std::string>& paths, bool byFwpak);

}  // namespace fwpak::cli
