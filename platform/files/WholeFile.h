// Reading a whole file of a known kind: every file the program reads whole comes through here,
// so every one is a regular file within the limit of its kind. And writing one whole, aside
// and renamed into place when complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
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

// Writes `bytes` as the file `path` (StagedFile.h: a failure leaves no damaged file, nor
// replaces a good one), with `permissions` as far as the file system keeps them. Nothing when
// written; otherwise "PATH: the system's reason" ("PATH" alone when the system gave none).
std::optional<std::string> WriteWholeFile(const std::filesystem::path& path,
                                          std::span<const uint8_t> bytes,
                                          std::filesystem::perms permissions);

}  // namespace fwpak::platform::files
