// The flashing method of a firmware image, as the flasher's start-up decides it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace fwpak::cli {

struct ImageMethod {
    const char* name = "plain";            // "critical", "profile" or "plain"
    std::optional<uint32_t> markerOffset;  // the image offset of the deciding marker
};

ImageMethod DescribeImageMethod(std::span<const uint8_t> image);

}  // namespace fwpak::cli
