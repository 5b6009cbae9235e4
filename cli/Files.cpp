#include "cli/Files.h"

#include <system_error>

namespace fwpak::cli {

std::filesystem::path TemplateBeside(const std::filesystem::path& cliProgram) {
    return cliProgram.parent_path() / ("Fwpak" + cliProgram.extension().string());
}

std::filesystem::path FullPath(const std::filesystem::path& path) {
    std::error_code error;
    auto full = std::filesystem::absolute(path, error);
    return error ? path : full;
}

}  // namespace fwpak::cli
