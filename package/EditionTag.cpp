#include "package/EditionTag.h"

#include <algorithm>
#include <string_view>

namespace fwpak::package {

std::optional<int> FindEditionTag(std::span<const uint8_t> file) {
    constexpr std::string_view kPrefix = FWPAK_EDITION_TAG_PREFIX;
    auto from = file.begin();
    while (true) {
        const auto at = std::search(from, file.end(), kPrefix.begin(), kPrefix.end());
        if (at == file.end()) return std::nullopt;
        const auto digit = at + static_cast<std::ptrdiff_t>(kPrefix.size());
        // The prefix text alone (as a reader of tags holds it) ends with its NUL: no tag.
        if (file.end() - digit >= 2 && *digit >= '1' && *digit <= '9' && *(digit + 1) == 0) {
            return *digit - '0';
        }
        from = at + 1;
    }
}

}  // namespace fwpak::package
