// Texts from outside the program (a flasher's package fields, a drive's identity, a model
// database) reach the terminal through this: control characters are shown as '?', so such a
// text can never move the cursor, retitle the terminal or send it any other escape sequence.
// Masked are C0 (0x00-0x1F) and DEL, and C1 (0x80-0x9F: 0x9B is CSI on many terminals) both as
// a raw byte and as the UTF-8 character U+0080-U+009F. Other UTF-8 characters pass whole (their
// continuation bytes 0x80-0xBF are no controls), so names in any script still print.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fwpak::text {

namespace terminal_detail {

// The length of the well-formed UTF-8 sequence at `at` (2 to 4), or 0 when there is none.
inline std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

inline std::string Masked(std::string_view text, bool keepLineBreaks) {
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, i);
            if (length == 0) {
                // A byte that begins no character: a raw C1 control, or a printable byte of an
                // 8-bit character set.
                safe += byte <= 0x9F ? '?' : text[i];
                ++i;
            } else if (length == 2 && byte == 0xC2 &&
                       static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
                safe += '?';  // U+0080-U+009F
                i += 2;
            } else {
                safe.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        const bool lineBreak = text[i] == '\n';
        const bool control = (byte < 0x20 && text[i] != '\t' && !lineBreak) || byte == 0x7F;
        safe += control || (lineBreak && !keepLineBreaks) ? '?' : text[i];
        ++i;
    }
    return safe;
}

}  // namespace terminal_detail

// A text of several lines (a message box's text): its line feeds and tabs stay.
inline std::string TerminalSafe(std::string_view text) {
    return terminal_detail::Masked(text, true);
}

// A single-line field (a caption, a list entry, a value): a line feed in it is shown as '?'
// too, so the field can never print a line of its own.
inline std::string TerminalSafeLine(std::string_view text) {
    return terminal_detail::Masked(text, false);
}

// A field from outside the program joined into a text of several lines (the warning, the
// confirmation) keeps to its own line: line feeds and carriage returns become '?'. Only line
// breaks: the rest of the text is shown as it is, as the window would.
inline std::string OneLine(std::string_view field) {
    std::string line(field);
    for (char& c : line) {
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f') c = '?';
    }
    return line;
}

}  // namespace fwpak::text
