// Case-insensitive matching of the program's texts: model names, database keys, file masks,
// revisions, the vendor name. All of them are ASCII, so only 'A'-'Z' and 'a'-'z' change case;
// the user's locale never enters (under a Turkish locale the C library's toupper leaves 'i'
// as it is and tolower leaves 'I', so "MODEL00" would no longer find "model00").
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace fwpak::text {

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool SameLetterIgnoringCase(char a, char b) {
    return AsciiLower(a) == AsciiLower(b);
}

inline std::string UpperCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), AsciiUpper);
    return out;
}

constexpr bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), SameLetterIgnoringCase);
}

}  // namespace fwpak::text
