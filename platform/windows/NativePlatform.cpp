// On Windows the native platform is WindowsPlatform, restarting for real.
#include "platform/NativePlatform.h"

#include "platform/windows/WindowsPlatform.h"

namespace fwpak::platform {

std::unique_ptr<Platform> MakeNativePlatform() {
    return std::make_unique<windows::WindowsPlatform>();
}

}  // namespace fwpak::platform
