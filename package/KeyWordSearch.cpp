// The key-word search, shared by the builder and every reader of a file's package.
#include "package/KeyWordSearch.h"

#include <algorithm>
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

}  // namespace fwpak::package
