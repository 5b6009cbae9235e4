// Finds the machine's CD/DVD drives in sysfs: the "sr" block devices whose SCSI device type is
// 5 (CD/DVD), in the order of their index. The sysfs root is a parameter so tests can point it
// at a directory tree of their own.
//
// Linux names its CD/DVD drives /dev/sr0, /dev/sr1, ... The device line has room for one
// character in place of a drive letter: '0' to '9' name sr0 to sr9, 'a' to 'z' name sr10 to
// sr35.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fwpak::drive::linuxos {

inline constexpr unsigned kNamedDrives = 36;

// The character naming /dev/srN; nullopt when N is beyond what one character names.
std::optional<char> LetterForDrive(unsigned index);

// The N of /dev/srN that a character names; nullopt for any other character.
std::optional<unsigned> DriveForLetter(char letter);

// "srN", the kernel's name of the drive.
std::string KernelName(unsigned index);

inline constexpr int kScsiTypeCdDvd = 5;

// The N of every /dev/srN that is a CD/DVD device, ascending. Unreadable entries are skipped.
std::vector<unsigned> FindOpticalDrives(const std::filesystem::path& sysfsRoot);

// The name of the SCSI generic device ("sg1") that the sg driver gives /dev/srN's drive;
// nullopt when it gives none (the driver is not loaded, or sysfs is not there).
std::optional<std::string> GenericDeviceName(const std::filesystem::path& sysfsRoot,
                                             unsigned drive);

}  // namespace fwpak::drive::linuxos
