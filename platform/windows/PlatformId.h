// Which family of Windows the program runs on: the NT family (pass-through on drive letters,
// privileges before a restart) or the other one (ASPI, no privileges).
#pragma once

namespace fwpak::platform::windows {

// True when the system reports the NT platform id.
bool IsNtFamily();

}  // namespace fwpak::platform::windows
