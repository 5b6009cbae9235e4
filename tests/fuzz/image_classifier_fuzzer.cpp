// Fuzzes the firmware image classification. The input is an image.
// Properties: a method other than plain comes only from a marker (05 80) at one of the four
// places, and the first place in the order 0x4000, 0x4008, 0x14000, 0x1100 that holds one
// decides; the image's bytes behind the deciding marker's model text never change the answer,
// and cutting the image short of a marker never finds it there.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "app/ImageClassification.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

using namespace fwpak;
using fuzz::Require;

constexpr std::array<uint32_t, 4> kPlaces{0x4000, 0x4008, 0x14000, 0x1100};
constexpr uint32_t kLongestModelText = 0x10 + 16;  // "DVD-ROM KMV-318S" after the marker

bool MarkerAt(std::span<const uint8_t> image, uint32_t offset) {
    return offset + 2 <= image.size() && image[offset] == 0x05 && image[offset + 1] == 0x80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Small inputs are spread over the four places so the fuzzer reaches them: the input's
    // first byte picks the place its bytes start at.
    fuzz::InputReader input({data, size});
    const uint32_t start = kPlaces[input.Byte() % kPlaces.size()] - (input.Byte() % 0x20);
    const auto rest = input.Rest();
    std::vector<uint8_t> image(start + rest.size(), 0);
    std::copy(rest.begin(), rest.end(), image.begin() + start);

    const app::ImageClass found = app::ClassifyImage(image);
    const auto first = std::find_if(kPlaces.begin(), kPlaces.end(),
                                    [&](uint32_t place) { return MarkerAt(image, place); });
    if (first == kPlaces.end()) {
        Require(!found.markerOffset, "no marker found where none is");
        Require(found.method == app::FlashMethod::Plain, "no marker: plain");
        return 0;
    }
    Require(found.markerOffset == *first, "the first place with a marker decides");
    Require((*first == 0x1100) == (found.method == app::FlashMethod::Critical),
            "the critical method comes from 0x1100 alone");

    // Bytes behind the model text do not matter.
    std::vector<uint8_t> longer(image);
    longer.resize(std::max<std::size_t>(longer.size(), *first + kLongestModelText) + 64, 0xA5);
    const app::ImageClass again = app::ClassifyImage(longer);
    Require(again.markerOffset == found.markerOffset, "longer image, same marker");
    if (image.size() >= *first + kLongestModelText) {
        Require(again.method == found.method, "longer image, same method");
    }
    // An image cut in the middle of the marker does not hold it.
    const auto cut = std::span<const uint8_t>(image).first(*first + 1);
    Require(app::ClassifyImage(cut).markerOffset != *first, "a cut marker is not found");
    return 0;
}
