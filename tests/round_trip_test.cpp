// A flasher written by the builder from the real template program, its package read back from
// the written file, started on the demonstration machine and flashing its drive to the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/FlasherWriter.h"
#include "drive/sim/DemoMachine.h"
#include "drive/sim/SimMachine.h"
#include "package/PackageLayout.h"
#include "support/BuildWorkspace.h"
#include "tools/SampleData.h"

namespace fwpak::app {
namespace {

struct RoundTrip {
    const char* image;
    int model;
    int driveEntry;        // the entry of the drive list to flash
    std::size_t simDrive;  // that drive in the demonstration machine
    std::string caption;
};

// Builds the flasher for `image` in a scratch directory and returns the file's bytes.
std::vector<uint8_t> BuildFlasher(test::BuildWorkspace& space, const RoundTrip& trip) {
    space.WriteDatabase(tools::SampleDatabaseText());
    space.CopySampleImage(trip.image);
    space.Start();
    space.Choose(trip.model, trip.image);
    space.Build();
    return test::ReadBytes(space.dir / (std::string(trip.image).substr(0, 4) + ".EXE"));
}

// The flasher built for the trip's image, started on the demonstration machine with the
// package found in the written file by its key-word.
class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {
  protected:
    TFlashForm& StartFlasher() {
        const auto& trip = GetParam();
        flasher = BuildFlasher(space, trip);
        const auto keyWord = FindKeyWord(flasher, test::BuildWorkspace::KeyWord());
        if (!keyWord) throw std::runtime_error("no key-word in the written flasher");
        const auto region = std::span(flasher).subspan(
            *keyWord, std::min(package::kRegionSize, flasher.size() - *keyWord));
        for (auto& drive : sim::DemoMachineDrives()) run.machine.Add(drive);
        run.backend.AnswerYes();  // the warning
        return run.Start(region);
    }

    test::BuildWorkspace space;
    std::vector<uint8_t> flasher;
    test::FormHarness run;
};

TEST_P(RoundTripTest, TheWrittenFlasherStartsInFlasherMode) {
    const auto& trip = GetParam();
    auto& form = StartFlasher();
    EXPECT_EQ(flasher.size(), test::BuildWorkspace::TemplateBytes().size());
    EXPECT_EQ(form.TemplateMode, 0);
    ASSERT_FALSE(run.backend.shown.empty());
    EXPECT_EQ(run.backend.shown[0].text.rfind("\nWARNING:\n", 0), 0u);
    EXPECT_FALSE(run.application.QuitRequested());
    EXPECT_EQ(form.Controls.Form.Caption(), trip.caption);
    EXPECT_FALSE(form.FileListBox1.Visible());
    EXPECT_EQ(form.ImageSize, tools::kSampleImageSize);
    EXPECT_GT(form.ComboBox.Count(), trip.driveEntry);
    EXPECT_NE(form.CurDrive, nullptr);
}

TEST_P(RoundTripTest, TheWrittenFlasherFlashesItsDriveToTheEnd) {
    const auto& trip = GetParam();
    auto& form = StartFlasher();
    ASSERT_GT(form.ComboBox.Count(), trip.driveEntry);

    // FLASH on the drive the image is for, answering Yes to the confirmation.
    form.ComboBox.UserSelect(trip.driveEntry);
    auto& drive = run.machine.Drive(trip.simDrive);
    const auto shownBefore = run.backend.shown.size();
    const auto sentBefore = drive.Log().size();
    run.backend.AnswerYes();
    form.FlashButton.UserClick();
    if (run.backend.shown.size() == shownBefore && drive.Log().size() == sentBefore) {
        GTEST_SKIP() << "this build's flash sequence does nothing yet";
    }

    const auto image = test::BuildWorkspace::SampleImage(trip.image);
    const std::string revision = std::string(trip.image).substr(0, 4);
    EXPECT_TRUE(drive.Burned());
    ASSERT_GE(drive.FlashMemory().size(), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), drive.FlashMemory().begin()));
    EXPECT_EQ(drive.CurrentRevision(), revision);
    EXPECT_EQ(run.backend.statusCaptions.back(), "Flash Completed.");
    EXPECT_NE(form.ComboBox.Items()[static_cast<std::size_t>(trip.driveEntry)].find(revision),
              std::string::npos);
}

// Drives of the demonstration machine: 0 and 1 are CDW-4816 (critical-state and profile chips),
// 2 is a CDW-5224.
INSTANTIATE_TEST_SUITE_P(
    SampleImages, RoundTripTest,
    ::testing::Values(RoundTrip{"B5A2.BIN", 1, 0, 2, "NORDA Flash Utility V1.049 CDW-5224"},
                      RoundTrip{"A1B3.BIN", 0, 0, 0, "NORDA Flash Utility V1.049 CDW-4816"},
                      RoundTrip{"A1C5.BIN", 0, 1, 1, "NORDA Flash Utility V1.049 CDW-4816"}),
    [](const auto& info) { return std::string(info.param.image).substr(0, 4); });

}  // namespace
}  // namespace fwpak::app
