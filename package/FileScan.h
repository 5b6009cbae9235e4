// Searching a file for something short by reading it from its start through a small window:
// a file of any size costs the window's memory, and reading stops where the thing is found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace fwpak::package {

// Reads a file's bytes at an offset: the count read, fewer than asked only at the end of the
// file; nothing on a read error.
using ReadAtOffset = std::function<std::optional<std::size_t>(uint64_t, std::span<uint8_t>)>;

struct FileScan {
    std::optional<uint64_t> position;  // where the first thing found begins in the file
    bool readFailed = false;
};

// Where the first wanted thing lying wholly inside `bytes` begins in them; `offset` is where
// `bytes` begin in the file.
using FindInWindow =
    std::function<std::optional<std::size_t>(std::span<const uint8_t> bytes, uint64_t offset)>;

// Reads the file from its start through `window` until `find` finds something. Consecutive
// windows overlap by `longest - 1` bytes, so a thing of at most `longest` bytes that spans two
// reads is found whole. Finds nothing when the window is not longer than twice `longest`.
FileScan ScanFile(const ReadAtOffset& read, std::size_t longest, const FindInWindow& find,
                  std::span<uint8_t> window);

}  // namespace fwpak::package
