// The flashing methods a firmware image may need. The program reads the method from the image
// (app/ImageClassification.h); the sample data makes one image for each.
#pragma once

#include <cstdint>

namespace fwpak::package {

enum class FlashMethod : uint8_t {
    Plain,     // no profile: download, read-back, burn
    Profile,   // ProfileMethod
    Critical,  // CriticalMethod
};

}  // namespace fwpak::package
