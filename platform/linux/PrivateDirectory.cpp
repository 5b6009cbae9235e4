// Owner-only directories on Linux: mkdir with mode 0700.
#include "platform/PrivateDirectory.h"

#include <sys/stat.h>

namespace fwpak::platform {

bool CreatePrivateDirectory(const std::filesystem::path& path) {
    return mkdir(path.c_str(), 0700) == 0;
}

}  // namespace fwpak::platform
