// What a person meets in the window, the same in every front-end: the warning before the window,
// the eligible drives, a FLASH that ends in "Flash Completed." with each phase painted while it
// runs, a declined confirmation that sends nothing, an exception shown in its box, a second
// FLASH once the first has ended. Each window's harness runs these (WindowScenarioRun.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "drive/sim/DemoMachine.h"
#include "support/Packages.h"
#include "window/WindowScenarioRun.h"

namespace fwpak::test {
namespace {

const package::HeaderFields kRangePackage{
    "CDW-4816", "NORDA   CDW-4816", "A100-A1ZZ", "norda", "RELEASE", "A1B3.BIN", 0};

const char* const kRangeWarning =
    "\nWARNING:\n\nThis flash utility only supports NORDA CDW-4816 drive with firmware:A100-A1ZZ"
    "\nPlease REMOVE disc and close all applications before run this utility! "
    "\nDon't turn off the system while the flash is in progress!"
    "\n\nDo you wish to continue?\n";

// The demonstration machine's two drives that take the CDW-4816 package.
const std::vector<std::string> kEligibleLines{"0-0-0 D: NORDA   CDW-4816        A150",
                                              "0-0-0 E: NORDA   CDW-4816        A120"};

const char* const kRestartQuestion =
    "The system needs to be restarted for the changes to take effect ?";

// A full-size image that carries the revision it installs where the drives keep it.
std::vector<uint8_t> ImageInstalling(const std::string& revision) {
    std::vector<uint8_t> image(524288);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
    std::copy(revision.begin(), revision.end(), image.begin() + drive::sim::kImageRevisionOffset);
    return image;
}

// Whether `wanted` occurs in `seen` in this order, other entries between them allowed.
bool InOrder(const std::vector<std::string>& seen, const std::vector<std::string>& wanted) {
    auto next = seen.begin();
    for (const auto& text : wanted) {
        next = std::find(next, seen.end(), text);
        if (next == seen.end()) return false;
        ++next;
    }
    return true;
}

std::size_t CommandsSent(drive::sim::SimMachine& machine) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < machine.DriveCount(); ++i) count += machine.Drive(i).Log().size();
    return count;
}

TEST(WindowScenario, WarningComesFirstThenTheWindowListsTheEligibleDrives) {
    auto run = MakeWindowScenarioRun();
    run->Yes();
    const auto region = MakeRegion(kRangePackage);
    bool checked = false;

    const int exitCode = run->Run(region, [&](app::TFlashForm&) {
        checked = true;
        EXPECT_TRUE(run->Shown("FlashForm"));
        EXPECT_EQ(run->Text("FlashForm"), "NORDA Flash Utility V1.049 CDW-4816");
        EXPECT_EQ(run->Text("SelectDriveLabel"), "Select the NORDA drive you want to update:");
        EXPECT_EQ(run->Entries("ComboBox"), kEligibleLines);
        EXPECT_EQ(run->Chosen("ComboBox"), 0);
        EXPECT_EQ(run->Text("ComboBox"), kEligibleLines[0]);
        EXPECT_FALSE(run->Shown("FileListBox1"));
        EXPECT_EQ(run->Text("FlashButton"), "FLASH");
        EXPECT_TRUE(run->Enabled("FlashButton"));
        EXPECT_EQ(run->Text("GroupBox2"), "");
        EXPECT_EQ(run->Position("ProgressBar"), 0);
    });

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(checked);
    ASSERT_EQ(run->Boxes().size(), 1u);
    const ScenarioBox& warning = run->Boxes()[0];
    EXPECT_EQ(warning.text, kRangeWarning);
    EXPECT_EQ(warning.title, "ZEV Windows Flash utility");
    EXPECT_EQ(warning.icon, ui::Icon::Warning);
    EXPECT_TRUE(warning.yesNo);
    EXPECT_FALSE(warning.windowShown);
    EXPECT_EQ(run->WindowShows(), 1);
}

TEST(WindowScenario, DeclinedWarningEndsWithExitCodeZeroAndTheWindowNeverShows) {
    auto run = MakeWindowScenarioRun();
    run->No();
    const auto region = MakeRegion(kRangePackage);

    EXPECT_EQ(run->Run(region), 0);

    ASSERT_EQ(run->Boxes().size(), 1u);
    EXPECT_FALSE(run->LoopRan());
    EXPECT_EQ(run->WindowShows(), 0);
    EXPECT_FALSE(run->Shown("FlashForm"));
    EXPECT_EQ(CommandsSent(run->Machine()), 0u);
}

TEST(WindowScenario, FlashOnTheDemoMachineEndsWithFlashCompleted) {
    auto run = MakeWindowScenarioRun();
    run->Yes(2);  // the warning and the confirmation; the restart offer is declined
    const auto region = MakeRegion(kRangePackage, ImageInstalling("A1B3"));
    const auto& status = run->LogPaints("GroupBox2");
    const auto& progress = run->LogPaints("ProgressBar");
    bool hourglassAfterwards = true;

    run->Run(region, [&](app::TFlashForm&) {
        run->Click("FlashButton");

        hourglassAfterwards = run->Hourglass();
        EXPECT_EQ(run->Text("GroupBox2"), "Flash Completed.");
        EXPECT_EQ(run->Position("ProgressBar"), 0);
        // The drive's entry shows its new revision, in its place and still chosen.
        EXPECT_EQ(run->Entries("ComboBox"),
                  (std::vector<std::string>{"0-0-0 D: NORDA   CDW-4816        A1B3",
                                            "0-0-0 E: NORDA   CDW-4816        A120"}));
        EXPECT_EQ(run->Chosen("ComboBox"), 0);
    });

    ASSERT_EQ(run->Boxes().size(), 3u);
    const ScenarioBox& confirmation = run->Boxes()[1];
    EXPECT_EQ(confirmation.text, "\nUpdate Firmware A150 to A1B3 ?\n");
    EXPECT_EQ(confirmation.icon, ui::Icon::Question);
    EXPECT_TRUE(confirmation.yesNo);
    EXPECT_TRUE(confirmation.windowShown);
    EXPECT_FALSE(confirmation.hourglass);
    const ScenarioBox& restart = run->Boxes()[2];
    EXPECT_EQ(restart.text, kRestartQuestion);
    EXPECT_EQ(restart.icon, ui::Icon::Question);
    EXPECT_TRUE(restart.hourglass);
    EXPECT_FALSE(hourglassAfterwards);
    EXPECT_EQ(run->Platform().restartRequests, 0);

    // Each phase was on screen while the sequence ran, not only after it.
    EXPECT_TRUE(
        InOrder(status, {"Write BIN to drive's DRAM... ", "Read back and Verify drive's DRAM... ",
                         "Don't turn off the system, Flash is in progress...", "Flash Completed."}))
        << ::testing::PrintToString(status);
    // Every block written and read back moved the painted bar: 32 blocks each way.
    const auto blockSteps = std::count_if(
        progress.begin(), progress.end(),
        [](const std::string& state) { return state.ends_with("/524288") && state != "0/524288"; });
    EXPECT_GE(blockSteps, 64);
    EXPECT_TRUE(InOrder(progress, {"198/200", "200/200"})) << ::testing::PrintToString(progress);

    EXPECT_TRUE(run->Machine().Drive(0).Burned());
    EXPECT_EQ(run->Machine().Drive(0).CurrentRevision(), "A1B3");
    EXPECT_FALSE(run->Machine().Drive(1).Burned());
}

TEST(WindowScenario, DecliningTheConfirmationSendsNothingAndChangesNothing) {
    auto run = MakeWindowScenarioRun();
    run->Yes();  // the warning; the confirmation is declined
    const auto region = MakeRegion(kRangePackage, ImageInstalling("A1B3"));

    run->Run(region, [&](app::TFlashForm&) {
        const std::size_t sentBefore = run->Machine().Drive(0).Log().size();
        run->Click("FlashButton");
        EXPECT_EQ(run->Machine().Drive(0).Log().size(), sentBefore);
        EXPECT_EQ(run->Text("GroupBox2"), "");
        EXPECT_FALSE(run->Hourglass());
    });

    ASSERT_EQ(run->Boxes().size(), 2u);
    EXPECT_EQ(run->Boxes()[1].text, "\nUpdate Firmware A150 to A1B3 ?\n");
    EXPECT_FALSE(run->Machine().Drive(0).Burned());
}

// Once a handler has ended, the window takes the next click as usual: the busy guard holds back
// nothing after it.
TEST(WindowScenario, AClickIsHandledAgainOnceTheFlashHasEnded) {
    auto run = MakeWindowScenarioRun();
    run->Yes();  // the warning; both confirmations are declined
    const auto region = MakeRegion(kRangePackage, ImageInstalling("A1B3"));

    run->Run(region, [&](app::TFlashForm&) {
        run->Click("FlashButton");
        EXPECT_FALSE(run->Form().Busy());
        run->Click("FlashButton");
    });

    ASSERT_EQ(run->Boxes().size(), 3u);
    EXPECT_EQ(run->Boxes()[1].text, run->Boxes()[2].text);
    EXPECT_EQ(run->Form().Refusals(), 0);
}

// The demonstration machine, whose drives throw when they receive a WRITE BUFFER.
class ThrowingOnWrite : public drive::sim::SimMachine {
  public:
    ThrowingOnWrite() : SimMachine(drive::sim::DemoMachineDrives()) {}
    drive::OpenOutcome Open(const drive::DeviceAddress& address, drive::OpenMode mode) override {
        auto opened = SimMachine::Open(address, mode);
        if (opened.handle) opened.handle = std::make_unique<Handle>(std::move(opened.handle));
        return opened;
    }

  private:
    class Handle : public drive::DeviceHandle {
      public:
        explicit Handle(std::unique_ptr<drive::DeviceHandle> inner) : inner_(std::move(inner)) {}
        drive::CommandOutcome Execute(const drive::ScsiCommand& command) override {
            if (command.cdb[0] == 0x3B) throw std::runtime_error("The drive went away.");
            return inner_->Execute(command);
        }

      private:
        std::unique_ptr<drive::DeviceHandle> inner_;
    };
};

TEST(WindowScenario, ExceptionInAHandlerIsShownAndTheWindowGoesOn) {
    auto run = MakeWindowScenarioRun();
    run->Yes(2);  // the warning and the confirmation
    ThrowingOnWrite machine;
    const auto region = MakeRegion(kRangePackage, ImageInstalling("A1B3"));
    bool stillShown = false;
    bool busyAfterwards = true;
    bool hourglassAfterwards = true;

    const int exitCode = run->Run(region, machine, [&](app::TFlashForm&) {
        run->Click("FlashButton");
        stillShown = run->Shown("FlashForm");
        busyAfterwards = run->Form().Busy();
        hourglassAfterwards = run->Hourglass();
    });

    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(run->Boxes().size(), 3u);
    EXPECT_EQ(run->Boxes()[2].text, "The drive went away.");
    EXPECT_EQ(run->Boxes()[2].icon, ui::Icon::Error);
    EXPECT_FALSE(run->Boxes()[2].yesNo);
    EXPECT_EQ(run->Boxes()[2].title, "ZEV Windows Flash utility");
    EXPECT_TRUE(stillShown);
    EXPECT_FALSE(busyAfterwards);
    EXPECT_FALSE(hourglassAfterwards);
}

}  // namespace
}  // namespace fwpak::test
