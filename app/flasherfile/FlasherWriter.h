// The byte work of the package builder: a flasher is the template executable's bytes with the
// header fields and the image written behind the first occurrence of the key-word. Pure: no
// files, no window; the window's builder and the command line both use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "package/PackageLayout.h"

namespace fwpak::app::flasherfile {

enum class FlasherFault {
    None,
    ImageTooLong,      // the image is longer than the image area
    KeyWordNotFound,   // the template holds no complete key-word
    ImageRunsPastEnd,  // header and image would end behind the template's last byte
};

struct FlasherBytes {
    FlasherFault fault = FlasherFault::None;
    std::size_t keyWordPosition = 0;
    // The flasher, exactly the template's length; empty after a fault.
    std::vector<uint8_t> bytes;
};

// Writes `fields` (the 137 bytes behind the key-word) and `image` at the key-word position of
// the template's bytes (taken over, not copied). Only those bytes differ from the template.
FlasherBytes WriteFlasher(std::vector<uint8_t> templateBytes, std::span<const uint8_t> keyWord,
                          std::span<const uint8_t, package::kFieldsSize> fields,
                          std::span<const uint8_t> image);

// The progress bar advances one step of 1024 for every template byte copied at a position that
// is a multiple of 1024, none for the header, and image size / 1024 steps for the image. The
// number of steps made once the first `written` bytes of the output stand:
std::size_t ProgressStepsAt(std::size_t written, std::size_t keyWordPosition, std::size_t imageSize,
                            std::size_t length);

inline constexpr std::size_t kProgressStepBytes = 1024;

}  // namespace fwpak::app::flasherfile
