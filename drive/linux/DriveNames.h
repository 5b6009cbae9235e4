// Linux names its CD/DVD drives /dev/sr0, /dev/sr1, ... The device line has room for one
// character in place of a drive letter: '0' to '9' name sr0 to sr9, 'a' to 'z' name sr10 to
// sr35.
#pragma once

#include <optional>
#include <string>

namespace fwpak::drive::linuxos {

inline constexpr unsigned kNamedDrives = 36;

// The character naming /dev/srN; nullopt when N is beyond what one character names.
std::optional<char> LetterForDrive(unsigned index);

// The N of /dev/srN that a character names; nullopt for any other character.
std::optional<unsigned> DriveForLetter(char letter);

// "srN", the kernel's name of the drive.
std::string KernelName(unsigned index);

}  // namespace fwpak::drive::linuxos
