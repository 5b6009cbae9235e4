// The platform services of the system this program was built for.
#pragma once

#include <memory>

#include "platform/Platform.h"

namespace fwpak::platform {

std::unique_ptr<Platform> MakeNativePlatform();

}  // namespace fwpak::platform
