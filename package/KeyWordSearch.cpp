// The key-word search, shared by the builder and every reader of a file's package.
#include "package/KeyWordSearch.h"

#include <cstring>

#include "package/PackageLayout.h"

namespace fwpak::package {

namespace {

// The first occurrence of the 15 key-word bytes in `bytes`. The C library's memchr looks for
// the key-word's first byte many bytes at a time; only where that byte stands are the other 14
// compared. A program holds the key-word once, so almost every candidate fails at once.
std::optional<std::size_t> Find(std::span<const uint8_t> bytes, std::span<const uint8_t> keyWord) {
    if (bytes.size() < kKeyWordSize) return std::nullopt;
    const uint8_t* const begin = bytes.data();
    const uint8_t* const last = begin + (bytes.size() - kKeyWordSize);  // the last place to start
    const uint8_t first = keyWord[0];
    for (const uint8_t* at = begin; at <= last; ++at) {
        at = static_cast<const uint8_t*>(
            std::memchr(at, first, static_cast<std::size_t>(last - at) + 1));
        if (at == nullptr) return std::nullopt;
        if (std::memcmp(at + 1, keyWord.data() + 1, kKeyWordSize - 1) == 0) {
            return static_cast<std::size_t>(at - begin);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> FindKeyWord(std::span<const uint8_t> bytes,
                                       std::span<const uint8_t> keyWord) {
    if (keyWord.size() != kKeyWordSize) return std::nullopt;
    return Find(bytes, keyWord);
}

FileScan ScanForKeyWord(const ReadAtOffset& read, std::span<const uint8_t> keyWord,
                        std::span<uint8_t> window) {
    if (keyWord.size() != kKeyWordSize) return {};
    return ScanFile(
        read, kKeyWordSize,
        [keyWord](std::span<const uint8_t> bytes, uint64_t) { return Find(bytes, keyWord); },
        window);
}

}  // namespace fwpak::package
