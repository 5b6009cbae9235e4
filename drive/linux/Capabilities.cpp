/*
 * Finds the effective capability mask in a process status text and tests one bit of it; a file
 * that does not open, a missing line and an unreadable mask all give false.
 */
#include "drive/linux/Capabilities.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace fwpak::drive::linuxos {

namespace {
constexpr unsigned kMaskBits = 64;
}

bool EffectiveCapability(std::string_view procStatus, unsigned capability) {
    constexpr std::string_view kField = "CapEff:";
    std::size_t lineStart = 0;
    while (lineStart < procStatus.size()) {
        std::size_t lineEnd = procStatus.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = procStatus.size();
        const std::string_view line = procStatus.substr(lineStart, lineEnd - lineStart);
        // substr stops at the line's end, so a line shorter than the field name simply does not
        // match.
        if (line.substr(0, kField.size()) == kField) {
            std::string_view value = line.substr(kField.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            uint64_t mask = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), mask, 16);
            if (error != std::errc() || end == value.data()) return false;
            // The range test comes first because shifting a 64-bit value by 64 or more is
            // undefined. For capability 17, the mask 20000 (hexadecimal) gives true.
            return capability < kMaskBits && ((mask >> capability) & 1u) != 0;
        }
        lineStart = lineEnd + 1;
    }
    return false;
}

bool ProcessHasCapability(const std::filesystem::path& statusFile, unsigned capability) {
    std::ifstream file(statusFile);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    return EffectiveCapability(text.str(), capability);
}

}  // namespace fwpak::drive::linuxos
