/*
 * Converts between a drive's index and the single character that stands for it, and builds the
 * kernel's name from the index.
 */
#include "drive/linux/DriveNames.h"

namespace fwpak::drive::linuxos {

namespace {
constexpr unsigned kDigits = 10;
}

std::optional<char> LetterForDrive(unsigned index) {
    if (index < kDigits) return static_cast<char>('0' + index);
    // Index 10 gives 'a' and 35 gives 'z'; 36 has no character.
    if (index < kNamedDrives) return static_cast<char>('a' + (index - kDigits));
    return std::nullopt;
}

std::optional<unsigned> DriveForLetter(char letter) {
    if (letter >= '0' && letter <= '9') return static_cast<unsigned>(letter - '0');
    if (letter >= 'a' && letter <= 'z') return kDigits + static_cast<unsigned>(letter - 'a');
    return std::nullopt;
}

std::string KernelName(unsigned index) {
    return "sr" + std::to_string(index);
}

}  // namespace fwpak::drive::linuxos
