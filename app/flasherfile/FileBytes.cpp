/*
 * Measures a regular file, then reads it whole into memory, with the result's flags telling how
 * far it got.
 */
#include "app/flasherfile/FileBytes.h"

#include <fstream>
#include <system_error>

namespace fwpak::app::flasherfile {

FileBytes ReadFileBytes(const std::filesystem::path& path, uintmax_t limit) {
    FileBytes file;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return file;
    std::ifstream in(path, std::ios::binary);
    if (!in) return file;
    file.opened = true;

    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 when the position can't be told.
    if (!in || end < 0) return file;
    file.length = static_cast<uintmax_t>(end);
    if (file.length > limit) return file;

    file.bytes.resize(static_cast<std::size_t>(file.length));
    in.read(reinterpret_cast<char*>(file.bytes.data()), static_cast<std::streamsize>(end));
    // An empty file counts as read, 0 bytes of 0; one that shrank since it was measured does not,
    // and its partial bytes are dropped.
    file.read = static_cast<uintmax_t>(in.gcount()) == file.length;
    if (!file.read) file.bytes.clear();
    return file;
}

}  // namespace fwpak::app::flasherfile
