/*
 * Tests a file name against a mask by trying its patterns from left to right until one matches.
 */
#include "ui/FileMask.h"

#include "common/AsciiCase.h"

namespace fwpak::ui {

// Iterative wildcard match with backtracking to the last '*': linear in practice, no recursion.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || text::SameLetterIgnoringCase(pattern[p], name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last '*' takes one more character and the rest is tried again. For
            // "a.b.bin" and "*.bin", the try at the first '.' fails on '.' against 'i', and a
            // later one at the second '.' succeeds.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool MatchesMask(std::string_view name, std::string_view mask) {
    while (true) {
        const auto semicolon = mask.find(';');
        // An empty pattern, from an empty mask or from ";;", matches no file.
        const auto pattern = mask.substr(0, semicolon);
        // "*.*" stands for every file, with or without an extension.
        if (pattern == "*.*" || (!pattern.empty() && MatchesPattern(name, pattern))) return true;
        if (semicolon == std::string_view::npos) return false;
        mask.remove_prefix(semicolon + 1);
    }
}

}  // namespace fwpak::ui
