// The package region compiled into this program.
#pragma once

#include <cstdint>
#include <span>

namespace fwpak::package {

// The program's own region, at its key-word position, kRegionSize bytes.
std::span<const uint8_t> EmbeddedRegion();

}  // namespace fwpak::package
