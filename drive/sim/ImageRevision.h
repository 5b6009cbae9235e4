// Where an image flashed into the simulated drive carries the revision it installs: after a
// burn the drive reports the four bytes at this offset of its flash memory. The sample images
// and the tests' images put their revision there.
#pragma once

#include <cstdint>

namespace fwpak::drive::sim {

inline constexpr uint32_t kImageRevisionOffset = 0x40;

}  // namespace fwpak::drive::sim
