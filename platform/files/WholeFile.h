// Reading a whole file of a known kind: every file the program reads whole comes through here,
// so every one is a regular file within the limit of its kind.
#pragma once

#include <filesystem>
#include <string>

#include "common/ByteBuffer.h"
#include "platform/files/Files.h"

namespace fwpak::platform::files {

struct WholeFile {
    ByteBuffer bytes;
    std::string error;  // "PATH: reason"; empty when read
    bool Ok() const { return error.empty(); }
};

WholeFile ReadWholeFile(const std::filesystem::path& path, const SizeLimit& limit);

// Reads all of an open file into `into`. False on a read error or when the file changed length.
bool ReadAll(const InputFile& file, ByteBuffer& into);

}  // namespace fwpak::platform::files
