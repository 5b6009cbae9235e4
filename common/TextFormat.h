// Fixed-width text helpers that reproduce the program's printf-style field formats
// ("%4.4s", "%-24.24s", "%.24s") on bounded views, so no caller ever reads past
// the end of a field or relies on a terminating NUL.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fwpak::text {

// The text of `field` up to its first NUL (or all of it when it holds none).
inline std::string_view UpToNul(std::string_view field) {
    const auto nul = field.find('\0');
    return nul == std::string_view::npos ? field : field.substr(0, nul);
}

// "%<width>.<width>s": at most `width` characters of the text (up to its NUL),
// right-aligned in `width` columns.
inline std::string RightAligned(std::string_view text, std::size_t width) {
    const auto cut = UpToNul(text).substr(0, width);
    return std::string(width - cut.size(), ' ') + std::string(cut);
}

// "%-<width>.<width>s": at most `width` characters, left-aligned and blank-padded.
inline std::string LeftAligned(std::string_view text, std::size_t width) {
    const auto cut = UpToNul(text).substr(0, width);
    return std::string(cut) + std::string(width - cut.size(), ' ');
}

// "%.<max>s": at most `max` characters, no padding.
inline std::string AtMost(std::string_view text, std::size_t max) {
    return std::string(UpToNul(text).substr(0, max));
}

// The text starting at `position`, empty when the text is shorter.
inline std::string_view From(std::string_view text, std::size_t position) {
    return position < text.size() ? text.substr(position) : std::string_view{};
}

// "%0<digits>X": upper-case hexadecimal of `value`, zero-padded to at least `digits`.
inline std::string Hex(unsigned long value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (out.size() < static_cast<std::size_t>(digits)) {
        out.insert(0, static_cast<std::size_t>(digits) - out.size(), '0');
    }
    return out;
}

}  // namespace fwpak::text
