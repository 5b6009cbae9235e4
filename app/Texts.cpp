// The program's shared texts.
#include "app/Texts.h"

namespace fwpak::app {

// A const at namespace scope is private to its file unless first declared extern, so these
// definitions need Texts.h included to be linkable from elsewhere. The outer spaces matter:
// TemplateComboBoxChange puts this text directly between the vendor name and the firmware range.
const char* const VersionCaption = " Flash Utility V1.049 ";
const char* const ApplicationTitle = "ZEV Windows Flash utility";

const char* const FlashNeedsRights = "Flashing a drive needs administrator rights.";

const char* const StandInProfileRefusal =
    "This build carries stand-in flash profiles: it cannot program this drive's flash chip.\n"
    "Nothing was written to the drive.";

// Starts with a space because the device's path is put directly before it.
const char* const DriveInUse =
    " can't be opened for this program alone, as a flash needs; nothing was sent to it.";
// Adjacent literals are joined with nothing between them, so a piece that continues must end in
// its own space.
const char* const DriveInUseHint =
    "A drive that is mounted or in use by another program (a burning application) is refused: "
    "unmount it or close that program, then try again.";

const char* const ShutdownHoldReason = "Flashing drive firmware";
const char* const ShutdownHoldProgram = "Fwpak";

// Holds only until the burn is sent; a request during the burn gets TerminationHeldDuringBurn
// instead.
const char* const InterruptedBeforeBurn =
    "Interrupted: the drive's firmware was not changed; its memory holds a partial download, "
    "power-cycle or flash again.";
const char* const TerminationHeldDuringBurn =
    "The request to stop waited for the burn to finish: a drive stopped while it burns its "
    "flash chip may not start again.";

const char* const FlashCompleted = "Flash Completed.";

const char* const SimulatedNeedsNoRestart = "The simulated machine needs no restart.";

const char* const DamagedImage =
    "The firmware image of this flasher is damaged: its size does not fit its image area.\n"
    "Nothing was sent to the drive.";

const char* const DriveIdentityUnknown =
    "The drive did not give its identity and firmware revision when it was last asked.\n"
    "Nothing was sent to the drive. Start the program again once the drive answers.";

}  // namespace fwpak::app
