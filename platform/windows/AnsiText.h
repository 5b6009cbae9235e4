// Paths as the system's ANSI calls take and return them (the process's ANSI code page).
#pragma once

#include <filesystem>
#include <string>

namespace fwpak::platform::windows {

std::filesystem::path PathFromAnsi(const std::string& text);
std::string AnsiFromPath(const std::filesystem::path& path);

}  // namespace fwpak::platform::windows
