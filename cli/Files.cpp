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

FileBytes ReadFileBytes(const std::filesystem::path& path) {
    FileBytes result;
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        result.error = Reason(path, EISDIR);
        return result;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = Reason(path, errno != 0 ? errno : ENOENT);
        return result;
    }
    result.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) result.error = Reason(path, EIO);
    return result;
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
