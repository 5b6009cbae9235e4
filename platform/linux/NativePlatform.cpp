// On Linux the native platform is LinuxPlatform.
#include "platform/NativePlatform.h"

#include "platform/linux/LinuxPlatform.h"

namespace fwpak::platform {

std::unique_ptr<Platform> MakeNativePlatform() {
    return std::make_unique<LinuxPlatform>();
}

}  // namespace fwpak::platform
