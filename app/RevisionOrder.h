// The order of firmware revisions, used by the eligibility test and the flash confirmation.
#pragma once

#include <algorithm>
#include <string_view>

namespace fwpak::app {

// Byte strings compared as unsigned bytes, a prefix before the longer text. Returns <0, 0, >0.
inline int CompareRevisions(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace fwpak::app
