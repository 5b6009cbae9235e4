// How the last click of FLASH ended, as the window reports it to the program's entry.
#pragma once

namespace fwpak::app {

enum class FlashResult {
    NothingEligible,  // no click yet, or the selection names no drive of the list
    Declined,         // refused before anything was sent (the user, the edition, rights, image)
    Failed,           // a phase failed; its message and status suffix were shown
    Completed,        // the burn started and the drive list shows the new identity
};

}  // namespace fwpak::app
