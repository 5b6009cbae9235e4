// Sorts the Qt events that reach the window while a handler runs into the busy-event policy's kinds
// of event (ui/BusyEventPolicy.h).
#pragma once

#include <QEvent>

#include "ui/BusyEventPolicy.h"

namespace fwpak::ui::qt {

BusyEvent ClassifyWhileBusy(const QEvent& event);

}  // namespace fwpak::ui::qt
