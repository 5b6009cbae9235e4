// The program's own texts that more than one place shows or tests assert: the captions and the
// refusals of the flash sequence.
#pragma once

namespace fwpak::app {

// " Flash Utility V1.049 "
extern const char* const VersionCaption;
// "ZEV Windows Flash utility"
extern const char* const ApplicationTitle;

// Shown instead of the confirmation when this process may not send commands that change a drive,
// followed on a line of its own by what the transport suggests the user do.
extern const char* const FlashNeedsRights;
// Shown instead of writing a matched profile when the table's code is a stand-in and the drive
// is a real one.
extern const char* const StandInProfileRefusal;
// Shown instead of the confirmation when the drive can't be opened for this program alone: it
// begins "The drive ", the device's path and DriveInUse; the line "Error: <code>, <system's
// text>" and DriveInUseHint follow.
extern const char* const DriveInUse;
extern const char* const DriveInUseHint;
// The first texts of the hold on shutdown that a flash takes: why, and who when the program's
// file has no name.
extern const char* const ShutdownHoldReason;
extern const char* const ShutdownHoldProgram;
// Shown when a termination request stopped the run before the burn was sent.
extern const char* const InterruptedBeforeBurn;
// The status shown when a termination request arrived while the burn ran: it waited for the
// burn command to return.
extern const char* const TerminationHeldDuringBurn;
// The status shown when the burn completed and the drive list shows the drive anew.
extern const char* const FlashCompleted;
// Shown when the restart is wanted after a flash of a simulated drive.
extern const char* const SimulatedNeedsNoRestart;
// Shown instead of the confirmation when the package's image size is 0 or larger than the
// image its region holds.
extern const char* const DamagedImage;
// Shown instead of the confirmation when the chosen drive's last INQUIRY failed (the refresh of
// its entry after a flash): there is no revision of its own to compare with the package's.
extern const char* const DriveIdentityUnknown;

}  // namespace fwpak::app
