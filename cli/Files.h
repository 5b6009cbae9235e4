// The paths the commands name. Files are read and written through the file layer
// (platform/files/WholeFile.h, app/flasherfile/ProgramFile.h).
#pragma once

#include <filesystem>

namespace fwpak::cli {

// The path made absolute (as the window names files in its messages); as given when that fails.
std::filesystem::path FullPath(const std::filesystem::path& path);

// The template program "Fwpak" beside `cliProgram`, with the same file-name extension as that
// program (none on Linux, ".exe" on Windows).
std::filesystem::path TemplateBeside(const std::filesystem::path& cliProgram);

}  // namespace fwpak::cli
