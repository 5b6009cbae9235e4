/*
 * Builds a drive-rooted path, taking the letter from the number and dropping any drive in the
 * text.
 */
#include "platform/windows/DirectoryText.h"

namespace fwpak::platform::windows {

std::string ComposeCurrentDirectory(int driveNumber, std::string_view directoryOfDrive) {
    if (directoryOfDrive.size() >= 2 && directoryOfDrive[1] == ':') {
        directoryOfDrive.remove_prefix(2);
    }
    // Strips repeated separators too; for drive 2, "C:\" becomes empty and the result is "C:\".
    while (!directoryOfDrive.empty() &&
           (directoryOfDrive.front() == '\\' || directoryOfDrive.front() == '/')) {
        directoryOfDrive.remove_prefix(1);
    }
    std::string text(1, static_cast<char>('A' + driveNumber));
    text += ":\\";
    text += directoryOfDrive;
    return text;
}

}  // namespace fwpak::platform::windows
