// Finding the package region in a file: the first occurrence of the key-word's 15 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace fwpak::package {

// Where the 15 key-word bytes first occur in `bytes`, whatever precedes them; nothing when
// `keyWord` is not 15 bytes long.
std::optional<std::size_t> FindKeyWord(std::span<const uint8_t> bytes,
                                       std::span<const uint8_t> keyWord);

}  // namespace fwpak::package
