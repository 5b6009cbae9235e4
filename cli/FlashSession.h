// One run of a flasher's package on a terminal: the window's start-up (warning, drive scan,
// eligible drives), then FLASH on the selected drive, every text printed as the window shows
// it. The exit code follows from what happened.
#pragma once

#include <ostream>
#include <string>

#include "app/Edition.h"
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
    ui::TerminalBackend& backend;
    std::ostream& out;
};

struct FlashSessionResult {
    int exitCode = 0;
    // The drive FLASH went to (the transport's path); empty when start-up ended the run.
    std::string devicePath;
};

// "Flash Completed." -> done; a status text but not that -> the drive failed; no status text
// at all (start-up quit, the confirmation was declined, the edition refused the drive) ->
// nothing done.
FlashSessionResult RunFlashSession(const FlashSessionParts& parts);

}  // namespace fwpak::cli
