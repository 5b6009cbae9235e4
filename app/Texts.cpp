// The program's shared texts.
#include "app/Texts.h"

namespace fwpak::app {

const char* const VersionCaption = " Flash Utility V1.049 ";
const char* const ApplicationTitle = "ZEV Windows Flash utility";

const char* const FlashNeedsRights = "Flashing a drive needs administrator rights.";

const char* const StandInProfileRefusal =
    "This build carries stand-in flash profiles: it cannot program this drive's flash chip.\n"
    "Nothing was written to the drive.";

const char* const DamagedImage =
    "The firmware image of this flasher is damaged: its size does not fit its image area.\n"
    "Nothing was sent to the drive.";

}  // namespace fwpak::app
