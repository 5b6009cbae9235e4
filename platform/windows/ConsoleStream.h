// Whether a standard stream of the process is a console (a terminal a person types into and
// reads), not a file, a pipe or the NUL device.
#pragma once

namespace fwpak::platform::windows {

enum class StandardStream { Input, Output, Error };

bool IsConsole(StandardStream stream);

}  // namespace fwpak::platform::windows
