#include "cli/ScratchDirectory.h"

#include <random>
#include <system_error>

#include "platform/files/Files.h"

namespace fwpak::cli {

// A random name under the temporary directory, made owner-only in one step; a name someone
// else holds is never reused.
ScratchDirectory::ScratchDirectory(const std::string& prefix) {
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    if (error) return;
    std::random_device random;
    const char* const letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 12; ++i) name += letters[random() % 36];
        if (platform::files::CreatePrivateDirectory(base / name)) {
            path_ = base / name;
            return;
        }
    }
}

ScratchDirectory::~ScratchDirectory() {
    if (path_.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

}  // namespace fwpak::cli
