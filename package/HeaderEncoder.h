// Encodes the 137 header bytes that follow the key-word, as the builder writes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "package/PackageLayout.h"

namespace fwpak::package {

struct HeaderFields {
    std::string model;  // each text is cut to 24 characters when encoded
    std::string inquiry;
    std::string fwRange;
    std::string vendor;
    std::string note;
    std::string imageFileName;  // name without directory; its first five characters,
                                // upper-cased, become Version
    uint32_t imageSize = 0;
};

std::array<uint8_t, kFieldsSize> EncodeHeaderFields(const HeaderFields& fields);

}  // namespace fwpak::package
