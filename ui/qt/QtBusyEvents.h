// Sorts the Qt events that reach the window while a handler runs into the busy guard's kinds of
// event (ui/BusyGuard.h).
#pragma once

#include <QEvent>

#include "ui/BusyGuard.h"

namespace fwpak::ui::qt {

BusyEvent ClassifyWhileBusy(const QEvent& event);

}  // namespace fwpak::ui::qt
