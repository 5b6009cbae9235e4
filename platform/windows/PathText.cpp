// Names in the ANSI code page of the process, as the system's A functions take and give them.
#include "platform/PathText.h"

#include <windows.h>

#include "platform/windows/AnsiText.h"

namespace fwpak::platform {

std::string PathToText(const std::filesystem::path& path) {
    return windows::AnsiFromPath(path);
}

std::filesystem::path PathFromText(std::string_view text) {
    return windows::PathFromAnsi(std::string(text));
}

// The system's own rule for the code page (CharUpperBuffA), which knows the accented letters
// of a single-byte code page and leaves the two bytes of a double-byte letter alone.
std::string UpperCaseText(std::string_view text) {
    std::string upper(text);
    if (!upper.empty()) CharUpperBuffA(upper.data(), static_cast<DWORD>(upper.size()));
    return upper;
}

}  // namespace fwpak::platform
