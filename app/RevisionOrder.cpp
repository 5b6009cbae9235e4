// The order of firmware revisions.
#include "app/RevisionOrder.h"

#include <algorithm>

namespace fwpak::app {

// Orders two revisions by their first differing byte, not by numeric value, so "1.10" sorts before
// "1.9", and case and blanks count.
int CompareRevisions(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Where char is signed, 0x80 would otherwise sort before "A".
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // Reached when the common part is equal, or when either text is empty.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace fwpak::app
