// Reading a whole input file of the builder in one go: it is measured first, so a file too
// long for its use is refused before its bytes are read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <vector>

namespace fwpak::app::flasherfile {

struct FileBytes {
    bool opened = false;   // the file could be opened for reading
    uintmax_t length = 0;  // its length, when opened
    bool read = false;     // its bytes were read whole (false when longer than the limit)
    std::vector<uint8_t> bytes;
};

FileBytes ReadFileBytes(const std::filesystem::path& path,
                        uintmax_t limit = std::numeric_limits<uintmax_t>::max());

}  // namespace fwpak::app::flasherfile
