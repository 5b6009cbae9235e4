// Texts from outside the program (a flasher's package fields, a drive's identity, a model
// database) reach the terminal through this: control characters other than line feed and tab
// are shown as '?', so such a text can never move the cursor, retitle the terminal or send it
// any other escape sequence.
#pragma once

#include <string>
#include <string_view>

namespace fwpak::text {

inline std::string TerminalSafe(std::string_view text) {
    std::string safe(text);
    for (char& c : safe) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F) c = '?';
    }
    return safe;
}

}  // namespace fwpak::text
