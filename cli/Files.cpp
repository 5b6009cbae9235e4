#include "cli/Files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace fwpak::cli {

namespace {

std::string Reason(const std::filesystem::path& path, int error) {
    return path.string() + ": " + std::strerror(error);
}

}  // namespace

std::filesystem::path TemplateBeside(const std::filesystem::path& cliProgram) {
    return cliProgram.parent_path() / ("Fwpak" + cliProgram.extension().string());
}

std::filesystem::path FullPath(const std::filesystem::path& path) {
    std::error_code error;
    auto full = std::filesystem::absolute(path, error);
    return error ? path : full;
}

std::string WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Reason(path, errno != 0 ? errno : EACCES);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return Reason(path, errno != 0 ? errno : EIO);
    return {};
}

}  // namespace fwpak::cli
