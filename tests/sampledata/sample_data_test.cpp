// The sample data the build writes: plainly synthetic images that choose each flashing method,
// and the example database listing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "app/ImageClassification.h"
#include "app/flasherfile/ModelDatabase.h"
#include "drive/sim/ImageRevision.h"
#include "sampledata/SampleData.h"
#include "support/ScratchDirectory.h"
#include "tests/support/FakePlatform.h"
#include "ui/FileMask.h"

namespace fwpak::sampledata {
namespace {

bool MarkerAt(const std::vector<uint8_t>& image, std::size_t offset) {
    return image[offset] == 0x05 && image[offset + 1] == 0x80;
}

TEST(SampleData, TheBuildWroteTheDatabaseAndOneImagePerMethod) {
    const std::filesystem::path dir = FWPAK_SAMPLE_DIR;
    const auto database =
        app::flasherfile::ReadModelDatabase(dir / "Fwpak.INI", platform::FakePlatform());
    ASSERT_TRUE(database.Ok()) << database.error;
    ASSERT_EQ(database.models.size(), 2u);
    EXPECT_EQ(app::flasherfile::DropDownEntry(database.models[0]), "A100-A1ZZ NORDA   CDW-4816");
    EXPECT_EQ(app::flasherfile::DropDownEntry(database.models[1]), "--------- NORDA   CDW-5224");

    int methods[3] = {};
    for (const auto& sample : SampleImages()) {
        SCOPED_TRACE(sample.fileName);
        const auto image = test::ReadBytes(dir / sample.fileName);
        ASSERT_EQ(image.size(), kSampleImageSize);
        EXPECT_EQ(image, MakeSampleImage(std::string(sample.fileName).substr(0, 4), sample.method));
        EXPECT_EQ(std::string(image.begin(), image.begin() + 41), kSampleBanner);
        const auto revision = image.begin() + drive::sim::kImageRevisionOffset;
        EXPECT_EQ(std::string(revision, revision + 4), std::string(sample.fileName).substr(0, 4));
        EXPECT_TRUE(ui::MatchesMask(
            sample.fileName, database.models[static_cast<std::size_t>(sample.model)].binMask));

        // Only the chosen method's marker stands at the places the classification looks at.
        EXPECT_FALSE(MarkerAt(image, 0x4000));
        EXPECT_FALSE(MarkerAt(image, 0x4008));
        const bool profile =
            MarkerAt(image, 0x14000) &&
            std::string(image.begin() + 0x14010, image.begin() + 0x14015) == "COMBO";
        EXPECT_EQ(profile, sample.method == package::FlashMethod::Profile);
        EXPECT_EQ(MarkerAt(image, 0x1100), sample.method == package::FlashMethod::Critical);
        EXPECT_EQ(MarkerAt(image, 0x14000), sample.method == package::FlashMethod::Profile);
        // ... and the program reads from it the method the sample data made it for.
        EXPECT_EQ(app::ClassifyImage(image).method, sample.method);
        ++methods[static_cast<int>(sample.method)];
    }
    EXPECT_EQ(methods[0], 1);
    EXPECT_EQ(methods[1], 1);
    EXPECT_EQ(methods[2], 1);
}

TEST(SampleData, WritesIntoANewDirectoryOrSaysWhyNot) {
    test::ScratchDirectory scratch;
    std::string error;
    ASSERT_TRUE(WriteSampleData(scratch / "demo" / "sample", error)) << error;
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch / "demo" / "sample")) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"A1B3.BIN", "A1C5.BIN", "B5A2.BIN", "Fwpak.INI"}));

    test::WriteText(scratch / "file", "x");
    EXPECT_FALSE(WriteSampleData(scratch / "file", error));
    // The system's reason follows the file's name (Windows calls a path through a file one
    // that is not found).
#ifdef _WIN32
    const std::string reason = "No such file or directory";
#else
    const std::string reason = "Not a directory";
#endif
    EXPECT_EQ(error, "cannot write " + (scratch / "file" / "Fwpak.INI").string() + ": " + reason);
}

}  // namespace
}  // namespace fwpak::sampledata
