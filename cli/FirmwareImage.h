// What fwpak-cli takes for a firmware image: a file without this build's key-word that fills
// the image area exactly, as every image of the shipped flashers does. Any other file without
// the key-word (a program, a text, an empty file) is none of the kinds fwpak-cli knows. The
// window's builder takes whatever file the user picks; fwpak-cli build takes a file of another
// size only when told to (--any-size).
#pragma once

#include <cstdint>
#include <string>

namespace fwpak::cli {

// Why a file of `fileSize` bytes without the key-word is not a firmware image; empty when it
// is one.
std::string NotAFirmwareImage(uint64_t fileSize);

}  // namespace fwpak::cli
