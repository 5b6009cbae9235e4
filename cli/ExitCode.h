// The exit codes of fwpak-cli. Scripts rely on them: each says whether the drive's flash chip
// was touched. README, --help and the manual page show the same table.
#pragma once

namespace fwpak::cli {

enum ExitCode : int {
    kExitDone = 0,      // done
    kExitFailed = 1,    // failed before the burn was sent: the firmware is unchanged; or the output
                        // of drives, info, models or build could not be written
    kExitBadInput = 2,  // bad usage or bad input
    kExitNothingDone = 3,            // nothing done: declined, no eligible drive, edition refusal
    kExitNotAllowed = 4,             // no rights to the device or to WRITE BUFFER; drive in use
    kExitBurnFailed = 5,             // the burn was sent and failed or was interrupted
    kExitInterruptedBeforeBurn = 6,  // interrupted before the burn: the firmware is unchanged
    kExitHelperEnded = 7,            // the drive helper ended before the flash: nothing was sent
};

}  // namespace fwpak::cli
