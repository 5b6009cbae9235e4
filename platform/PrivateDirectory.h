// Creating a directory that only its owner may enter, in one step (no moment in which others
// could put something into it).
#pragma once

#include <filesystem>

namespace fwpak::platform {

// False when something already stands at `path` or the directory cannot be made.
bool CreatePrivateDirectory(const std::filesystem::path& path);

}  // namespace fwpak::platform
