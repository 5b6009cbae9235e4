#include "cli/ScratchDirectory.h"

#include <cstdlib>
#include <system_error>

namespace fwpak::cli {

// mkdtemp makes the directory with a name no one else holds, readable by its owner only.
ScratchDirectory::ScratchDirectory(const std::string& prefix) {
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    if (error) return;
    std::string pattern = (base / (prefix + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    if (path_.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

}  // namespace fwpak::cli
