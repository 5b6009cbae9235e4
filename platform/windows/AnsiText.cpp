/*
 * Converts paths between the ANSI code page and Windows' native wide form, calling the system
 * twice each way: once to measure, once to fill. Empty input returns early, since the system calls
 * treat a zero length as an error.
 */
#include "platform/windows/AnsiText.h"

#include <windows.h>

namespace fwpak::platform::windows {

std::filesystem::path PathFromAnsi(const std::string& text) {
    if (text.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return std::filesystem::path(wide);
}

std::string AnsiFromPath(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    if (wide.empty()) return {};
    // Measured, not assumed: a double-byte code page can need two bytes for one wide character.
    // The explicit size keeps a terminator out of the count.
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                        nullptr, nullptr);
    return text;
}

}  // namespace fwpak::platform::windows
