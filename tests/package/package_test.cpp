/*
 * Tests how package headers are encoded and read back, and how an edition tag is found in a
 * program's bytes. The header tests build a region in memory, most of them through the support
 * helpers, and read it through a PackageView, which looks at the bytes it is given and needs them
 * to stay alive. The tag tests search a whole buffer first and then a simulated file read piece by
 * piece through windows of several sizes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "package/EditionTag.h"
#include "package/HeaderEncoder.h"
#include "package/PackageView.h"
#include "support/Packages.h"

namespace fwpak::package {
namespace {

TEST(PackageView, ReadsEncodedFieldsAtAnOddAddress) {
    auto region = test::MakeRegion(
        {"CDW-4816", "NORDA   CDW-4816", "A100-A1ZZ", "norda", "RELEASE", "A1B3.BIN", 0x01020304});
    // Move the region to an odd address.
    std::vector<uint8_t> shifted(region.size() + 1);
    // Everything moves up by one byte, and the view starts at that byte. A number read through a
    // cast pointer would then be misaligned, so the fields have to be read bytewise.
    std::copy(region.begin(), region.end(), shifted.begin() + 1);
    const PackageView view(std::span<const uint8_t>(shifted).subspan(1));

    EXPECT_EQ(view.Model(), "CDW-4816");
    EXPECT_EQ(view.Inquiry(), "NORDA   CDW-4816");
    EXPECT_EQ(view.FwRange(), "A100-A1ZZ");
    EXPECT_EQ(view.Vendor(), "norda");
    EXPECT_EQ(view.Note(), "RELEASE");
    // The version is the first five characters of the file name: "A1B3.BIN" gives "A1B3.".
    EXPECT_EQ(view.Version(), "A1B3.");
    // The four bytes all differ, so a mistake in their order would show.
    EXPECT_EQ(view.ImageSize(), 0x01020304u);
    EXPECT_FALSE(view.AcceptsAnyRevision());
    EXPECT_FALSE(view.AcceptsAnyDrive());
}

TEST(HeaderEncoder, CutsTextsTo24AndKeepsANulInEveryField) {
    const auto fields = EncodeHeaderFields({std::string(30, 'M'), "x", "y", "z", "n", "ab.bin", 0});
    // The offsets count from the start of the region, but the encoded fields begin after the
    // key-word, so its size is taken off.
    const std::size_t model = kModelOffset - kKeyWordSize;
    EXPECT_EQ(std::string(fields.begin() + model, fields.begin() + model + 24),
              std::string(24, 'M'));
    // Of the 30 letters 24 are kept, and the byte after them stays NUL to end the text.
    EXPECT_EQ(fields[model + 24], 0);
    // A short file name gives a NUL-filled version ("AB.BI" for "AB.BIN").
    const std::size_t version = kVersionOffset - kKeyWordSize;
    EXPECT_EQ(std::string(fields.begin() + version, fields.begin() + version + 5), "AB.BI");
    // With only two characters in the name, the third byte of the version is already NUL.
    EXPECT_EQ(EncodeHeaderFields({"", "", "", "", "", "AB", 0})[version + 2], 0);
}

TEST(PackageView, WildcardsAndFlashAllReadTheFieldBytes) {
    struct Case {
        std::string inquiry, range, note;
        bool anyDrive, anyRevision, flashAll;
    };
    // In these rows any drive takes two leading dashes, so "-X" is not enough. Any revision takes
    // a dash at the start of both ends of the range: "-100--199" has them at 0 and 5, "-100-A199"
    // only at 0. The note needs "FLASH-ALL" in capitals at its start, and what follows doesn't
    // matter.
    const Case cases[] = {
        {"--", "---------", "FLASH-ALL", true, true, true},
        {"-X", "-100-A199", "FLASH-ALLX", false, false, true},
        {"NORDA", "-100--199", "flash-all", false, true, false},
        {"--anything", "A100-A199", "FLASH-AL", true, false, false},
    };
    for (const auto& c : cases) {
        const auto region = test::MakeRegion({"M", c.inquiry, c.range, "V", c.note, "X.BIN", 0});
        const PackageView view(region);
        EXPECT_EQ(view.AcceptsAnyDrive(), c.anyDrive) << c.inquiry;
        EXPECT_EQ(view.AcceptsAnyRevision(), c.anyRevision) << c.range;
        EXPECT_EQ(view.NoteSaysFlashAll(), c.flashAll) << c.note;
    }
}

TEST(PackageView, TemplateMarkerSurvivesOnlyWhatTheImageLeavesOfIt) {
    struct Case {
        std::vector<uint8_t> image;
        bool isTemplate;
    };
    const Case cases[] = {
        {{}, true},                       // empty image: the marker stays
        {{'P', 'R'}, true},               // bytes equal to the marker they replace
        {{'X'}, false},                   // one byte over the marker
        {{'P', 'R', 'U', 'X', 1}, true},  // an image that begins with the marker
        {{'P', 'R', 'U'}, true},
        {{'P', 'R', 'U', 'Y'}, false},
    };
    for (const auto& c : cases) {
        auto region = test::TemplateRegion();
        // The image is laid over the start of the template's image area, marker included. An image
        // of "PR" leaves "UX" behind it and the marker is whole again; "X" leaves "XRUX", which is
        // none.
        test::WritePackage(
            region,
            {"M", "I", "---------", "V", "", "IMG.BIN", static_cast<uint32_t>(c.image.size())},
            c.image);
        EXPECT_EQ(PackageView(region).IsTemplate(), c.isTemplate) << c.image.size();
    }
}

TEST(PackageView, ShortRegionsReadAsAbsentNotBeyondTheirEnd) {
    const std::vector<uint8_t> shortRegion(20, 'A');
    const PackageView view(shortRegion);
    EXPECT_FALSE(view.HasHeader());
    // The model begins at offset 15, so 5 of the 20 bytes belong to it. No NUL ends them, and the
    // text stops at the end of the region; the inquiry would begin past that end and is empty.
    EXPECT_EQ(view.Model(), "AAAAA");
    EXPECT_EQ(view.Inquiry(), "");
    EXPECT_EQ(view.ImageSize(), 0u);
    EXPECT_TRUE(view.ImageArea().empty());
    EXPECT_FALSE(view.IsTemplate());
}

// The tag is the prefix, one digit 1-9 and a NUL; the prefix alone (as a reader holds it) or
// with anything else behind it is no tag.
TEST(EditionTag, FoundOnlyAsPrefixDigitAndNul) {
    const auto bytes = [](const std::string& text) {
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    using namespace std::string_literals;
    // The s suffix keeps the NULs inside the texts, where a plain literal would be cut at the
    // first one.
    const std::pair<std::string, std::optional<int>> cases[] = {
        {"MZ..fwpak-edition=2\0..."s, 2},
        {"fwpak-edition=1\0"s, 1},
        {"fwpak-edition=\0 fwpak-edition=2\0"s, 2},  // the reader's own text, then the tag
        {"fwpak-edition=\0"s, std::nullopt},
        {"fwpak-edition=0\0"s, std::nullopt},
        {"fwpak-edition=12\0"s, std::nullopt},
        {"fwpak-edition=2"s, std::nullopt},  // cut at the file's end
        {"no tag here"s, std::nullopt},
    };
    for (const auto& [text, edition] : cases) {
        EXPECT_EQ(FindEditionTag(bytes(text)), edition) << text;
    }
}

// A file read through a small window: the first tag outside the skipped package region,
// wherever the window's edges fall, and nothing read beyond it.
TEST(EditionTag, ScannedThroughAWindowOutsideThePackageRegion) {
    using namespace std::string_literals;
    const std::string tag1 = "fwpak-edition=1\0"s;
    const std::string tag2 = "fwpak-edition=2\0"s;
    struct Case {
        const char* what;
        std::string file;
        uint64_t skipFrom, skipTo;
        std::optional<int> edition;
    };
    const std::string pad(40, 'x');
    // A tag is 16 bytes long, so after the padding the first one takes bytes 40 to 55 and a second
    // one starts at 96. A region from 30 to 70 swallows the first whole, and one from 50 to 60
    // cuts into it; both leave the second to be found.
    const Case cases[] = {
        {"a tag before the region", pad + tag2 + pad, 100, 200, 2},
        {"a tag inside the region is the image's", pad + tag1 + pad + tag2 + pad, 30, 70, 2},
        {"a tag overlapping the region's start", pad + tag1 + pad + tag2, 50, 60, 2},
        {"only a tag inside the region", pad + tag1 + pad, 0, 1000, std::nullopt},
        {"no tag", std::string(200, 'f'), 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        // The smallest window holds two tags. The odd sizes shift where the edges fall, and 4096
        // takes the whole file in one read.
        for (const std::size_t windowSize : {32u, 33u, 47u, 4096u}) {
            uint64_t readUpTo = 0;
            const ReadAtOffset read = [&](uint64_t offset, std::span<uint8_t> into) {
                // An offset past the end is pulled back to it, so such a read succeeds with a
                // count of 0.
                const auto from = std::min<uint64_t>(offset, c.file.size());
                const auto count = std::min<std::size_t>(into.size(), c.file.size() - from);
                std::copy_n(c.file.begin() + static_cast<long>(from), count, into.begin());
                readUpTo = std::max<uint64_t>(readUpTo, from + count);
                return std::optional<std::size_t>(count);
            };
            std::vector<uint8_t> window(windowSize);
            const EditionScan scan = ScanForEditionTag(read, window, c.skipFrom, c.skipTo);
            EXPECT_FALSE(scan.readFailed);
            EXPECT_EQ(scan.edition, c.edition) << c.what << ", window " << windowSize;
            if (c.edition) {
                // Both tags have the same length, so the size of the first serves for either. In
                // the first row the tag ends at 56, and with a window of 32 nothing past 88 of the
                // file's 96 bytes may be read.
                const auto tagEnd = c.file.rfind(c.edition == 1 ? tag1 : tag2) + tag1.size();
                EXPECT_LE(readUpTo, tagEnd + windowSize) << c.what << ", window " << windowSize;
            }
        }
    }
    // An empty optional means that the read failed, unlike a count of 0 at the file's end, and the
    // scan has to report it rather than say that there is no tag.
    const ReadAtOffset failing = [](uint64_t, std::span<uint8_t>) {
        return std::optional<std::size_t>();
    };
    std::vector<uint8_t> window(64);
    EXPECT_TRUE(ScanForEditionTag(failing, window, 0, 0).readFailed);
}

}  // namespace
}  // namespace fwpak::package
