// Which flashing method a firmware image needs, read from its family marker (the bytes 05 80 at
// one of four fixed offsets) and, for the first three places, the model text 16 bytes after it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "package/FlashMethod.h"

namespace fwpak::app {

using package::FlashMethod;

struct ImageClass {
    // Offset of the marker that decided; none when the image holds none of the four.
    std::optional<uint32_t> markerOffset;
    // Plain as well when a marker decided but its model test failed.
    FlashMethod method = FlashMethod::Plain;
};

// Looks only at the bytes of `image`: a marker or model text that would lie beyond its end is
// not there.
ImageClass ClassifyImage(std::span<const uint8_t> image);

}  // namespace fwpak::app
