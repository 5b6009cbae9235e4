// Sorts the Win32 messages that reach the window while a handler runs into the busy guard's
// kinds of event (ui/BusyGuard.h).
#pragma once

#include "ui/BusyGuard.h"
#include "ui/win32/Win32Api.h"

namespace fwpak::ui::win32 {

BusyEvent ClassifyWhileBusy(UINT message, WPARAM wParam);

}  // namespace fwpak::ui::win32
