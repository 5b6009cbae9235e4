// The exit codes of fwpak-cli. Scripts rely on them.
#pragma once

namespace fwpak::cli {

enum ExitCode : int {
    kExitDone = 0,         // done
    kExitFailed = 1,       // the drive or the build failed
    kExitBadInput = 2,     // bad usage or bad input
    kExitNothingDone = 3,  // declined, or no eligible drive
};

}  // namespace fwpak::cli
