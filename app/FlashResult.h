// How the last click of FLASH ended, as the window reports it to the program's entry, and the
// failed drive command of a run that ended on one.
#pragma once

#include <string>

#include "drive/CommandFailure.h"

namespace fwpak::app {

enum class FlashResult {
    NothingEligible,  // no click yet, or the selection names no drive of the list
    Declined,         // refused before anything was sent (the user, the edition, the image)
    NotAllowed,       // refused before anything was sent: no rights to write to the drive
    DriveInUse,       // refused before anything was sent: the drive can't be opened for this
                      // program alone (mounted, or held by another program or another flash)
    Failed,           // a phase before the burn failed; its message and status suffix were shown
    Interrupted,      // a termination request stopped the run before the burn was sent
    BurnFailed,       // the burn was sent and the drive reported a failure
    Completed,        // the burn started and the drive list shows the new identity
};

// A drive command of the flash that failed: the phase it belonged to, the message the window
// showed for it (exactly), and its numbers with what they stand for.
struct FlashFailure {
    std::string phase;    // the phase's status text without its trailing blanks
    std::string message;  // "Write Buffer> 03 0C 00. 02, 0000"
    drive::CommandFailure command;
};

}  // namespace fwpak::app
