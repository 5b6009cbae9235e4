// The platform services of this system, on Linux.
#include "platform/NativePlatform.h"

#include "platform/linux/LinuxPlatform.h"

namespace fwpak::platform {

std::unique_ptr<Platform> MakeNativePlatform() {
    return std::make_unique<linuxos::LinuxPlatform>();
}

}  // namespace fwpak::platform
