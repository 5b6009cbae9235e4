// Paths and whole-file writes for the commands, with the system's reason on failure. Files are
// read through the program's one reader (platform/files/WholeFile.h,
// app/flasherfile/ProgramFile.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace fwpak::cli {

// The path made absolute (as the window names files in its messages); as given when that fails.
std::filesystem::path FullPath(const std::filesystem::path& path);

// The template program "Fwpak" beside `cliProgram`, with the same file-name extension as that
// program (none on Linux, ".exe" on Windows).
std::filesystem::path TemplateBeside(const std::filesystem::path& cliProgram);

// Writes the whole file; returns "PATH: reason" on failure, empty on success.
std::string WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace fwpak::cli
