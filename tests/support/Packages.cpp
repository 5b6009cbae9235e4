/*
 * Makes package regions by starting from the template build's region, clearing everything after
 * the header and writing the encoded fields and the image over it.
 */
#include "support/Packages.h"

#include <algorithm>

#include "package/EmbeddedRegion.h"
#include "package/PackageLayout.h"

namespace fwpak::test {

std::vector<uint8_t> TemplateRegion() {
    const auto own = package::EmbeddedRegion();
    return {own.begin(), own.end()};
}

void WritePackage(std::vector<uint8_t>& region, const package::HeaderFields& fields,
                  const std::vector<uint8_t>& image) {
    const auto header = package::EncodeHeaderFields(fields);
    // Starts after the key-word, which keeps the template's value.
    std::copy(header.begin(), header.end(), region.begin() + package::kKeyWordSize);
    // The region must hold at least kHeaderSize bytes, or this unsigned subtraction wraps. A
    // longer image is cut to the room left.
    const std::size_t room = region.size() - package::kHeaderSize;
    std::copy_n(image.begin(), std::min(room, image.size()), region.begin() + package::kHeaderSize);
}

std::vector<uint8_t> MakeRegion(const package::HeaderFields& fields) {
    auto region = TemplateRegion();
    std::fill(region.begin() + package::kHeaderSize, region.end(), 0);
    WritePackage(region, fields, {});
    return region;
}

std::vector<uint8_t> MakeRegion(package::HeaderFields fields, const std::vector<uint8_t>& image) {
    fields.imageSize = static_cast<uint32_t>(image.size());
    auto region = TemplateRegion();
    // Removes the template's marker, so bytes past the image's end are zero.
    std::fill(region.begin() + package::kHeaderSize, region.end(), 0);
    WritePackage(region, fields, image);
    return region;
}

}  // namespace fwpak::test
