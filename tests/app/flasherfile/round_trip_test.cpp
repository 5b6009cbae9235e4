// A flasher written by the builder from the real template program, its package read back from
// the written file, started on the demonstration machine and flashing its drive to the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <stdexcept>
#include <string>

#include "app/ImageClassification.h"
#include "app/flasherfile/FlasherWriter.h"
#include "drive/sim/DemoMachine.h"
#include "drive/sim/SimMachine.h"
#include "package/KeyWordSearch.h"
#include "package/PackageLayout.h"
#include "sampledata/SampleData.h"
#include "support/BuildWorkspace.h"

namespace fwpak::app {
namespace {

struct RoundTrip {
    const char* image;
    FlashMethod method;
    int model;
    int driveEntry;        // the entry of the drive list to flash
    std::size_t simDrive;  // that drive in the demonstration machine
    std::string caption;
};

void PrintTo(const RoundTrip& trip, std::ostream* out) {
    *out << trip.image;
}

// The flasher built for the trip's image, started on the demonstration machine with the
// package found in the written file by its key-word.
class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {
  protected:
    TFlashForm& StartFlasher() {
        const auto& trip = GetParam();
        space.WriteDatabase(sampledata::SampleDatabaseText());
        space.CopySampleImage(trip.image);
        space.Start();
        space.Choose(trip.model, trip.image);
        space.Build();
        flasher = test::ReadBytes(space.dir / (Revision() + ".EXE"));

        const auto keyWord = package::FindKeyWord(flasher, test::BuildWorkspace::KeyWord());
        if (!keyWord) throw std::runtime_error("no key-word in the written flasher");
        const auto regionEnd = std::min(flasher.size(), *keyWord + package::kRegionSize);
        for (auto& drive : drive::sim::DemoMachineDrives()) run.machine.Add(drive);
        run.backend.AnswerYes();  // the warning
        return run.Start({flasher.begin() + static_cast<long>(*keyWord),
                          flasher.begin() + static_cast<long>(regionEnd)});
    }
    std::string Revision() const { return std::string(GetParam().image).substr(0, 4); }

    test::BuildWorkspace space;
    std::vector<uint8_t> flasher;
    test::FormFixture run;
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
    EXPECT_GT(form.ComboBox.Count(), trip.driveEntry);
    EXPECT_NE(form.CurDrive, nullptr);
    // The image read in place chose the method it was made for.
    EXPECT_EQ(form.ImageSize, sampledata::kSampleImageSize);
    EXPECT_EQ(form.CriticalMethod, trip.method == FlashMethod::Critical ? 1 : 0);
    EXPECT_EQ(form.ProfileMethod, trip.method == FlashMethod::Profile ? 1 : 0);
}

TEST_P(RoundTripTest, TheWrittenFlasherFlashesItsDriveToTheEnd) {
    const auto& trip = GetParam();
    auto& form = StartFlasher();
    ASSERT_GT(form.ComboBox.Count(), trip.driveEntry);

    // FLASH on the drive the image is for, answering Yes to the confirmation.
    form.ComboBox.UserSelect(trip.driveEntry);
    run.backend.AnswerYes();
    form.FlashButton.UserClick();

    const auto image = test::BuildWorkspace::SampleImage(trip.image);
    const auto& drive = run.machine.Drive(trip.simDrive);
    EXPECT_TRUE(drive.Burned());
    EXPECT_TRUE(drive.FlashMemory().Holds(0, image));
    EXPECT_EQ(drive.LastBurnControl(), trip.model == 1 ? 0xA0 : 0x80);  // FLASH-ALL for model 1
    // The switch into the critical state: WRITE BUFFER, control code 7F, no data.
    const std::array<uint8_t, 12> entryCritical = {0x3B, 0x05, 0x01, 0, 0, 0, 0, 0, 0, 0x7F, 0, 0};
    const bool switched = std::any_of(
        drive.Log().begin(), drive.Log().end(),
        [&](const auto& sent) { return sent.cdb == entryCritical && sent.length == 0; });
    EXPECT_EQ(switched, trip.method == FlashMethod::Critical);
    EXPECT_EQ(drive.Profile().empty(), trip.method == FlashMethod::Plain);
    EXPECT_EQ(drive.CurrentRevision(), Revision());
    EXPECT_EQ(run.backend.statusCaptions.back(), "Flash Completed.");
    EXPECT_NE(form.ComboBox.Items()[static_cast<std::size_t>(trip.driveEntry)].find(Revision()),
              std::string::npos);
}

// Drives of the demonstration machine: 0 and 1 are CDW-4816 (critical-state and profile chips),
// 2 is a CDW-5224.
INSTANTIATE_TEST_SUITE_P(SampleImages, RoundTripTest,
                         ::testing::Values(RoundTrip{"B5A2.BIN", FlashMethod::Plain, 1, 0, 2,
                                                     "NORDA Flash Utility V1.049 CDW-5224"},
                                           RoundTrip{"A1B3.BIN", FlashMethod::Critical, 0, 0, 0,
                                                     "NORDA Flash Utility V1.049 CDW-4816"},
                                           RoundTrip{"A1C5.BIN", FlashMethod::Profile, 0, 1, 1,
                                                     "NORDA Flash Utility V1.049 CDW-4816"}),
                         [](const auto& info) {
                             return std::string(info.param.image).substr(0, 4);
                         });

}  // namespace
}  // namespace fwpak::app
