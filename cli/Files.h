// The files the commands name: their paths, the template beside fwpak-cli, and what fwpak-cli
// takes for a firmware image. Files are read and written through the file layer
// (platform/files/WholeFile.h, app/flasherfile/ProgramFile.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace fwpak::cli {

// The path made absolute (as the window names files in its messages); as given when that fails.
std::filesystem::path FullPath(const std::filesystem::path& path);

// The template program "Fwpak" beside `cliProgram`, with the same file-name extension as that
// program (none on Linux, ".exe" on Windows).
std::filesystem::path TemplateBeside(const std::filesystem::path& cliProgram);

// What fwpak-cli takes for a firmware image: a file without this build's key-word that fills
// the image area exactly, as every image of the shipped flashers does. Any other file without
// the key-word (a program, a text, an empty file) is none of the kinds fwpak-cli knows. The
// window's builder takes whatever file the user picks; fwpak-cli build takes a file of another
// size only when told to (--any-size).
//
// Why a file of `fileSize` bytes without the key-word is not a firmware image; empty when it
// is one.
std::string NotAFirmwareImage(uint64_t fileSize);

}  // namespace fwpak::cli
