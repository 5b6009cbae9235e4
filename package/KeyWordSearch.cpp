// The key-word search, shared by the builder and every reader of a file's package.
#include "package/KeyWordSearch.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "package/PackageLayout.h"

namespace fwpak::package {

std::optional<std::size_t> FindKeyWord(std::span<const uint8_t> bytes,
                                       std::span<const uint8_t> keyWord) {
    if (keyWord.size() != kKeyWordSize) return std::nullopt;
    const auto found =
        std::search(bytes.begin(), bytes.end(),
                    std::boyer_moore_horspool_searcher(keyWord.begin(), keyWord.end()));
    if (found == bytes.end()) return std::nullopt;
    return static_cast<std::size_t>(found - bytes.begin());
}

KeyWordScan ScanForKeyWord(const ReadAtOffset& read, std::span<const uint8_t> keyWord,
                           std::span<uint8_t> window) {
    KeyWordScan scan;
    if (keyWord.size() != kKeyWordSize || window.size() < 2 * kKeyWordSize) return scan;
    const std::boyer_moore_horspool_searcher searcher(keyWord.begin(), keyWord.end());

    // window[0, kept) holds the last bytes of the previous window: a key-word that begins
    // there and ends in the next read is found whole.
    uint64_t windowStart = 0;
    std::size_t kept = 0;
    for (;;) {
        const auto got = read(windowStart + kept, window.subspan(kept));
        if (!got) {
            scan.readFailed = true;
            return scan;
        }
        const std::size_t filled = kept + *got;
        const auto held = window.first(filled);
        const auto found = std::search(held.begin(), held.end(), searcher);
        if (found != held.end()) {
            scan.position = windowStart + static_cast<uint64_t>(found - held.begin());
            return scan;
        }
        if (*got == 0 || filled < window.size()) return scan;  // the end of the file
        kept = kKeyWordSize - 1;
        std::memmove(window.data(), window.data() + filled - kept, kept);
        windowStart += filled - kept;
    }
}

}  // namespace fwpak::package
