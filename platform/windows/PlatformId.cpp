// The platform id as GetVersionExA reports it in its 148-byte version structure.
#include "platform/windows/PlatformId.h"

#include <windows.h>

namespace fwpak::platform::windows {

static_assert(sizeof(OSVERSIONINFOA) == 148, "the version structure GetVersionExA fills");

bool IsNtFamily() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) return true;  // every system that lacks the call is NT
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

}  // namespace fwpak::platform::windows
