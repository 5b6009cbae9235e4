// Finding the package region in a file: the first occurrence of the key-word's 15 bytes, in
// bytes held whole or in a file read through a small window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "package/FileScan.h"

namespace fwpak::package {

// Where the 15 key-word bytes first occur in `bytes`, whatever precedes them; nothing when
// `keyWord` is not 15 bytes long.
std::optional<std::size_t> FindKeyWord(std::span<const uint8_t> bytes,
                                       std::span<const uint8_t> keyWord);

// The first occurrence of the key-word in a file read from its start through `window` (at
// least twice the key-word's length); reading stops where it is found. A key-word that spans
// two windows is found.
FileScan ScanForKeyWord(const ReadAtOffset& read, std::span<const uint8_t> keyWord,
                        std::span<uint8_t> window);

}  // namespace fwpak::package
