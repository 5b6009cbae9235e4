/*
 * Checks how the bytes of a firmware image select the flash method. The first test builds images
 * from blanks and patches and asks app::ClassifyImage for the deciding marker offset and the
 * method. The others go through a form made by FlashFixture, where CheckNewFormatBIN turns the
 * same choice into ImageSize, CriticalMethod, ProfileMethod and a return value. The last one
 * changes the fixture's region after the form exists and calls the check again.
 */
#include <gtest/gtest.h>

#include "app/ImageClassification.h"
#include "package/PackageLayout.h"
#include "support/FlashFixture.h"

namespace fwpak::test {
namespace {

using app::FlashMethod;

struct Patch {
    uint32_t offset;
    // Raw bytes, not only text: the markers are stored here too.
    std::string bytes;
};

// Fills the image with blanks, then applies the patches in order, so a later one overwrites an
// earlier one where they overlap. A patch that crosses the end is clipped and never enlarges the
// image: at size 0x4001 a marker at 0x4000 leaves only its first byte.
std::vector<uint8_t> ImageWith(std::size_t size, const std::vector<Patch>& patches) {
    std::vector<uint8_t> image(size, 0x20);
    for (const Patch& patch : patches) {
        for (std::size_t i = 0; i < patch.bytes.size() && patch.offset + i < size; ++i) {
            // Where char is signed, 0x80 is held as -128; the cast turns it back into 128.
            image[patch.offset + i] = static_cast<uint8_t>(patch.bytes[i]);
        }
    }
    return image;
}

const std::string kMarker("\x05\x80", 2);

TEST(ClassifyImage, FirstMarkerDecides) {
    struct Case {
        const char* name;
        std::size_t size;
        std::vector<Patch> patches;
        // The offset of the marker that decided, expected even when the method is Plain. That
        // tells a marker with an unknown model text from an image without a marker.
        std::optional<uint32_t> marker;
        FlashMethod method;
    };
    // 0x80000 bytes, so that every patch in the cases of this size fits without clipping.
    const std::size_t full = 524288;
    // The model text starts 16 bytes behind its marker: 0x4010 for 0x4000, 0x4018 for 0x4008. At
    // size 0x4012 only "DV" of the text remains, so the marker still decides but the method is
    // Plain.
    const Case cases[] = {
        {"no marker", full, {}, std::nullopt, FlashMethod::Plain},
        {"KRV-204 at 0x4000",
         full,
         {{0x4000, kMarker}, {0x4010, "DVD-ROM KRV-204"}},
         0x4000,
         FlashMethod::Profile},
        {"KMV-317 in small letters",
         full,
         {{0x4000, kMarker}, {0x4010, "dvd-rom kmv-317"}},
         0x4000,
         FlashMethod::Profile},
        {"a text that begins with the name",
         full,
         {{0x4000, kMarker}, {0x4010, "DVD-ROM KRV-204X2"}},
         0x4000,
         FlashMethod::Profile},
        {"0x4000 with another model decides, COMBO later is not looked at",
         full,
         {{0x4000, kMarker}, {0x4010, "DVD-ROM KRV-205"}, {0x14000, kMarker}, {0x14010, "COMBO"}},
         0x4000,
         FlashMethod::Plain},
        {"0x4008",
         full,
         {{0x4008, kMarker}, {0x4018, "DVD-ROM KMV-317"}},
         0x4008,
         FlashMethod::Profile},
        {"COMBO in any case",
         full,
         {{0x14000, kMarker}, {0x14010, "cOmBo drive"}},
         0x14000,
         FlashMethod::Profile},
        {"KMV-318S in all 16 bytes",
         full,
         {{0x14000, kMarker}, {0x14010, "dvd-rom kmv-318s"}},
         0x14000,
         FlashMethod::Profile},
        {"KMV-318 with another 16th byte",
         full,
         {{0x14000, kMarker}, {0x14010, "DVD-ROM KMV-318X"}},
         0x14000,
         FlashMethod::Plain},
        {"0x1100 alone",
         full,
         {{0x1100, kMarker}, {0x4010, "DVD-ROM KRV-204"}},
         0x1100,
         FlashMethod::Critical},
        {"reversed bytes are no marker",
         full,
         {{0x4000, "\x80\x05"}, {0x4010, "DVD-ROM KRV-204"}, {0x1100, kMarker}},
         0x1100,
         FlashMethod::Critical},
        {"0x14000 before 0x1100",
         full,
         {{0x14000, kMarker}, {0x1100, kMarker}},
         0x14000,
         FlashMethod::Plain},
        {"half a marker at the end",
         0x4001,
         {{0x4000, kMarker}, {0x1100, kMarker}},
         0x1100,
         FlashMethod::Critical},
        {"model text cut by the end",
         0x4012,
         {{0x4000, kMarker}, {0x4010, "DVD-ROM KRV-204"}},
         0x4000,
         FlashMethod::Plain},
        {"marker beyond a short image",
         0x1000,
         {{0x1100, kMarker}},
         std::nullopt,
         FlashMethod::Plain},
    };
    for (const Case& c : cases) {
        const auto found = app::ClassifyImage(ImageWith(c.size, c.patches));
        EXPECT_EQ(found.markerOffset, c.marker) << c.name;
        EXPECT_EQ(found.method, c.method) << c.name;
    }
}

TEST(CheckNewFormatBIN, SetsTheMethodFlagsAndCopiesTheImageSize) {
    struct Case {
        FlashMethod method;
        // What CheckNewFormatBIN returns: true for either special method, false for Plain.
        bool result;
        uint8_t critical, profile;
    };
    const Case cases[] = {
        {FlashMethod::Plain, false, 0, 0},
        {FlashMethod::Profile, true, 0, 1},
        {FlashMethod::Critical, true, 1, 0},
    };
    for (const Case& c : cases) {
        FlashSetup setup;
        // 82043 bytes, an uneven size, so a rounded or fixed ImageSize would not pass.
        setup.image = SampleImage(0x14000 + 123, c.method);
        FlashFixture fixture(setup);
        auto& form = fixture.Form();
        // These values are checked before the explicit call below, so the form must already have
        // classified its image by the time the fixture hands it out.
        EXPECT_EQ(form.ImageSize, 0x14000u + 123);
        EXPECT_EQ(form.CriticalMethod, c.critical);
        EXPECT_EQ(form.ProfileMethod, c.profile);
        EXPECT_EQ(form.CheckNewFormatBIN(), c.result);
    }
}

// The bytes behind the package's image are not part of it, even when they hold a marker.
TEST(CheckNewFormatBIN, LooksOnlyAtTheImageBytes) {
    FlashSetup setup;
    // The image's last byte is at 0x3FFF, so the marker position 0x4000 is the first byte behind
    // it.
    setup.image = ImageWith(0x4000, {});
    FlashFixture fixture(setup);
    auto& form = fixture.Form();
    std::string behind(kMarker);
    // Two marker bytes and 14 blanks put the name 16 bytes behind the marker, the layout that
    // gives Profile when it lies inside the image.
    behind.append(14, ' ').append("DVD-ROM KRV-204");
    // Image offsets count from the end of the header, hence kHeaderSize is added. The region must
    // have room for 31 more bytes behind the image.
    std::copy(behind.begin(), behind.end(), fixture.region.begin() + package::kHeaderSize + 0x4000);

    // Both flags start at 1, so the zeros below show that the call clears them rather than leaving
    // them alone.
    form.ProfileMethod = form.CriticalMethod = 1;
    EXPECT_FALSE(form.CheckNewFormatBIN());
    EXPECT_EQ(form.ImageSize, 0x4000u);
    EXPECT_EQ(form.ProfileMethod, 0);
    EXPECT_EQ(form.CriticalMethod, 0);
}

}  // namespace
}  // namespace fwpak::test
