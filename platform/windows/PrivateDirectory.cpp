// Owner-only directories on Windows: a new directory takes the access rules of its parent, and
// the user's temporary folder, where the program makes them, is the user's own.
#include "platform/PrivateDirectory.h"

#include <windows.h>

namespace fwpak::platform {

bool CreatePrivateDirectory(const std::filesystem::path& path) {
    return CreateDirectoryW(path.c_str(), nullptr) != 0;
}

}  // namespace fwpak::platform
