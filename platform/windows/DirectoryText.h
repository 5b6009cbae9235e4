// The process's current directory as the program composes it from the run time's current drive
// and that drive's current directory. Portable text work, tested on every system.
#pragma once

#include <string>
#include <string_view>

namespace fwpak::platform::windows {

// The drive letter ('A' plus `driveNumber`, A counting as 0), ":\" and the drive's current
// directory without its drive and leading backslash. `directoryOfDrive` is the drive's current
// directory as the run time reports it: with its drive ("C:\dir") or without ("\dir", "dir").
std::string ComposeCurrentDirectory(int driveNumber, std::string_view directoryOfDrive);

}  // namespace fwpak::platform::windows
