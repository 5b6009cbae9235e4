/*
 * Works out paths without checking that the files exist, and judges a firmware image by its byte
 * count alone.
 */
#include "cli/Files.h"

#include <system_error>

#include "package/PackageLayout.h"

namespace fwpak::cli {

std::filesystem::path TemplateBeside(const std::filesystem::path& cliProgram) {
    // A bare program name has an empty parent path, so the result is then relative to the working
    // directory.
    return cliProgram.parent_path() / ("Fwpak" + cliProgram.extension().string());
}

std::filesystem::path FullPath(const std::filesystem::path& path) {
    std::error_code error;
    // With an error_code, a failure is reported here instead of thrown.
    auto full = std::filesystem::absolute(path, error);
    return error ? path : full;
}

std::string NotAFirmwareImage(uint64_t fileSize) {
    if (fileSize == package::kImageAreaSize) return {};
    const std::string area = "a firmware image fills the image area (" +
                             std::to_string(package::kImageAreaSize) + " bytes)";
    if (fileSize == 0) return "the file is empty; " + area;
    return std::to_string(fileSize) + " bytes, no package region of this build in it; " + area;
}

}  // namespace fwpak::cli
