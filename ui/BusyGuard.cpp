// The refusal text of the busy guard.
#include "ui/BusyGuard.h"

namespace fwpak::ui {

const char* const BusyRefusalText =
    "Flash is in progress!\n\nThe window can't be closed until the flash has ended. "
    "Don't turn off the system while the flash is in progress!";

}  // namespace fwpak::ui
