// Image classification: the marker places are tested in order and the first marker found
// decides, even when its model test fails.
#include "app/ImageClassification.h"

#include <array>
#include <string_view>

#include "app/Main.h"
#include "common/AsciiCase.h"

namespace fwpak::app {

namespace {

constexpr std::array<uint8_t, 2> kFamilyMarker{0x05, 0x80};
constexpr uint32_t kModelTextDistance = 0x10;

constexpr std::string_view kKrv204 = "DVD-ROM KRV-204";
constexpr std::string_view kKmv317 = "DVD-ROM KMV-317";
constexpr std::string_view kCombo = "COMBO";
constexpr std::string_view kKmv318s = "DVD-ROM KMV-318S";

bool HoldsMarker(std::span<const uint8_t> image, uint32_t offset) {
    return offset <= image.size() && image.size() - offset >= kFamilyMarker.size() &&
           image[offset] == kFamilyMarker[0] && image[offset + 1] == kFamilyMarker[1];
}

// The model text at `offset` begins with `name`, compared without case over the name's length.
bool ModelTextIs(std::span<const uint8_t> image, uint32_t offset, std::string_view name) {
    if (offset > image.size() || image.size() - offset < name.size()) return false;
    const std::string_view text(reinterpret_cast<const char*>(image.data()) + offset, name.size());
    return text::EqualIgnoringCase(text, name);
}

bool IsKrvOrKmv317(std::span<const uint8_t> image, uint32_t modelOffset) {
    return ModelTextIs(image, modelOffset, kKrv204) || ModelTextIs(image, modelOffset, kKmv317);
}

bool IsComboOrKmv318s(std::span<const uint8_t> image, uint32_t modelOffset) {
    return ModelTextIs(image, modelOffset, kCombo) || ModelTextIs(image, modelOffset, kKmv318s);
}

struct MarkerPlace {
    uint32_t offset;
    // Null: the marker alone decides, for CriticalMethod.
    bool (*modelTest)(std::span<const uint8_t>, uint32_t);
};

constexpr std::array<MarkerPlace, 4> kMarkerPlaces{{
    {0x4000, IsKrvOrKmv317},
    {0x4008, IsKrvOrKmv317},
    {0x14000, IsComboOrKmv318s},
    {0x1100, nullptr},
}};

}  // namespace

ImageClass ClassifyImage(std::span<const uint8_t> image) {
    for (const MarkerPlace& place : kMarkerPlaces) {
        if (!HoldsMarker(image, place.offset)) continue;
        ImageClass found;
        found.markerOffset = place.offset;
        if (place.modelTest == nullptr) {
            found.method = FlashMethod::Critical;
        } else if (place.modelTest(image, place.offset + kModelTextDistance)) {
            found.method = FlashMethod::Profile;
        }
        return found;
    }
    return {};
}

// Classifies the package's image (its first ImageSize bytes). The flags that the deciding row
// does not name keep their value.
bool TFlashForm::CheckNewFormatBIN() {
    ImageSize = Package().ImageSize();
    const ImageClass found = ClassifyImage(Package().Image());
    if (!found.markerOffset) {
        CriticalMethod = 0;
        ProfileMethod = 0;
        return false;
    }
    if (found.method == FlashMethod::Profile) ProfileMethod = 1;
    if (found.method == FlashMethod::Critical) CriticalMethod = 1;
    return true;
}

}  // namespace fwpak::app
