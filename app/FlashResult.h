// How the last click of FLASH ended, as the window reports it to the program's entry.
#pragma once

namespace fwpak::app {

enum class FlashResult {
    NothingEligible,  // no click yet, or the selection names no drive of the list
    Declined,         // refused before anything was sent (the user, the edition, the image)
    NotAllowed,       // refused before anything was sent: no rights to write to the drive
    Failed,           // a phase before the burn failed; its message and status suffix were shown
    Interrupted,      // a termination request stopped the run before the burn was sent
    BurnFailed,       // the burn was sent and the drive reported a failure
    Completed,        // the burn started and the drive list shows the new identity
};

}  // namespace fwpak::app
