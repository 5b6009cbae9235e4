// Which Windows family the program runs on, as the system reports it (GetVersionExA). Chooses
// the drive transport: pass-through on the NT family, ASPI on the other.
#pragma once

#include <cstdint>

namespace fwpak::drive::windows {

inline constexpr uint32_t kPlatformWin32Nt = 2;  // VER_PLATFORM_WIN32_NT

// dwPlatformId of the version information; 0 when the system gives none.
uint32_t PlatformId();

}  // namespace fwpak::drive::windows
