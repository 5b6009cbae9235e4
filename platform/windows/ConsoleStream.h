// Whether a standard stream of the process is a console (a terminal a person types into and
// reads), not a file, a pipe or the NUL device.
#pragma once

#include "platform/Platform.h"

namespace fwpak::platform::windows {

bool IsConsole(StandardStream stream);

}  // namespace fwpak::platform::windows
