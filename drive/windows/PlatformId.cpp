/*
 * Asks Windows for its version record and passes on the platform number.
 */
#include "drive/windows/PlatformId.h"

#include <windows.h>

namespace fwpak::drive::windows {

static_assert(sizeof(OSVERSIONINFOA) == 148);
static_assert(VER_PLATFORM_WIN32_NT == kPlatformWin32Nt);

uint32_t PlatformId() {
    OSVERSIONINFOA info{};
    // GetVersionExA fails unless this size is set first.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info)) return 0;
    return info.dwPlatformId;
}

}  // namespace fwpak::drive::windows
