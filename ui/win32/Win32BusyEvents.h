// Sorts the Win32 messages that reach the window while a handler runs into the busy-event policy's
// kinds of event (ui/BusyEventPolicy.h).
#pragma once

#include "ui/BusyEventPolicy.h"
#include "ui/win32/Win32Api.h"

namespace fwpak::ui::win32 {

BusyEvent ClassifyWhileBusy(UINT message, WPARAM wParam);

}  // namespace fwpak::ui::win32
