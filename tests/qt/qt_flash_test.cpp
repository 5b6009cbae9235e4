// One FLASH in the real Qt window on the demonstration machine: the confirmation, the status
// texts and progress painted while the sequence runs, the busy cursor, "Flash Completed." and
// the refreshed drive list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "drive/sim/DemoMachine.h"
#include "support/Packages.h"
#include "support/QtWindowHarness.h"

namespace fwpak::test {
namespace {

const package::HeaderFields kRangePackage{
    "CDW-4816", "NORDA   CDW-4816", "A100-A1ZZ", "NORDA", "RELEASE", "A1B3.BIN", 0};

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

std::string GroupTitle(QWidget& widget) {
    return qobject_cast<QGroupBox*>(&widget)->title().toStdString();
}

std::string BarState(QWidget& widget) {
    auto* bar = qobject_cast<QProgressBar*>(&widget);
    return std::to_string(bar->value()) + "/" + std::to_string(bar->maximum());
}

TEST(QtWindowFlash, FlashOnTheDemoMachineEndsWithFlashCompleted) {
    QtWindowRun run;
    run.boxes.Yes(2);  // the warning and the confirmation; the restart offer is declined
    const auto region = MakeRegion(kRangePackage, ImageInstalling("A1B3"));
    PaintLog status(*run.Find<QGroupBox>("GroupBox2"), GroupTitle);
    PaintLog progress(*run.Find<QProgressBar>("ProgressBar"), BarState);
    bool busyAfterwards = true;

    run.Run(region, [&](app::TFlashForm&) {
        ClickButton(run.Find<QPushButton>("FlashButton"));

        busyAfterwards = QApplication::overrideCursor() != nullptr;
        EXPECT_EQ(run.Find<QGroupBox>("GroupBox2")->title().toStdString(), "Flash Completed.");
        EXPECT_EQ(run.Find<QProgressBar>("ProgressBar")->value(), 0);
        // The drive's entry shows its new revision, in its place and still chosen.
        auto* combo = run.Find<QComboBox>("ComboBox");
        EXPECT_EQ(ComboEntries(combo),
                  (std::vector<std::string>{"0-0-0 D: NORDA   CDW-4816        A1B3",
                                            "0-0-0 E: NORDA   CDW-4816        A120"}));
        EXPECT_EQ(combo->currentIndex(), 0);
    });

    ASSERT_EQ(run.boxes.seen.size(), 3u);
    const SeenBox& confirmation = run.boxes.seen[1];
    EXPECT_EQ(confirmation.text, "\nUpdate Firmware A150 to A1B3 ?\n");
    EXPECT_EQ(confirmation.icon, QMessageBox::Question);
    EXPECT_TRUE(confirmation.yesNo);
    EXPECT_TRUE(confirmation.windowShown);
    EXPECT_FALSE(confirmation.hourglass);
    const SeenBox& restart = run.boxes.seen[2];
    EXPECT_EQ(restart.text, "The system needs to be restarted for the changes to take effect ?");
    EXPECT_EQ(restart.icon, QMessageBox::Question);
    EXPECT_TRUE(restart.hourglass);
    EXPECT_FALSE(busyAfterwards);
    EXPECT_EQ(run.platform.restartRequests, 0);

    // Each phase was on screen while the sequence ran, not only after it.
    EXPECT_TRUE(InOrder(status.painted,
                        {"Write BIN to drive's DRAM... ", "Read back and Verify drive's DRAM... ",
                         "Don't turn off the system, Flash is in progress...", "Flash Completed."}))
        << ::testing::PrintToString(status.painted);
    // Every block written and read back moved the painted bar: 32 blocks each way.
    const auto blockSteps = std::count_if(
        progress.painted.begin(), progress.painted.end(),
        [](const std::string& state) { return state.ends_with("/524288") && state != "0/524288"; });
    EXPECT_GE(blockSteps, 64);
    EXPECT_TRUE(InOrder(progress.painted, {"198/200", "200/200"}))
        << ::testing::PrintToString(progress.painted);

    EXPECT_TRUE(run.machine.Drive(0).Burned());
    EXPECT_EQ(run.machine.Drive(0).CurrentRevision(), "A1B3");
    EXPECT_FALSE(run.machine.Drive(1).Burned());
}

TEST(QtWindowFlash, DecliningTheConfirmationSendsNothingAndChangesNothing) {
    QtWindowRun run;
    run.boxes.Yes();  // the warning; the confirmation is declined
    const auto region = MakeRegion(kRangePackage, ImageInstalling("A1B3"));

    run.Run(region, [&](app::TFlashForm&) {
        const std::size_t sentBefore = run.machine.Drive(0).Log().size();
        ClickButton(run.Find<QPushButton>("FlashButton"));
        EXPECT_EQ(run.machine.Drive(0).Log().size(), sentBefore);
        EXPECT_TRUE(run.Find<QGroupBox>("GroupBox2")->title().isEmpty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    });

    ASSERT_EQ(run.boxes.seen.size(), 2u);
    EXPECT_EQ(run.boxes.seen[1].text, "\nUpdate Firmware A150 to A1B3 ?\n");
    EXPECT_FALSE(run.machine.Drive(0).Burned());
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

TEST(QtWindowFlash, ExceptionInAHandlerIsShownAndTheWindowGoesOn) {
    QtWindowRun run;
    run.boxes.Yes(2);  // the warning and the confirmation
    ThrowingOnWrite machine;
    const auto region = MakeRegion(kRangePackage, ImageInstalling("A1B3"));
    bool stillShown = false;
    const QCursor* cursorAfterwards = nullptr;

    const int exitCode = run.Run(region, machine, [&](app::TFlashForm&) {
        ClickButton(run.Find<QPushButton>("FlashButton"));
        stillShown = run.Window().isVisible();
        cursorAfterwards = QApplication::overrideCursor();
    });

    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(run.boxes.seen.size(), 3u);
    EXPECT_EQ(run.boxes.seen[2].text, "The drive went away.");
    EXPECT_EQ(run.boxes.seen[2].icon, QMessageBox::Critical);
    EXPECT_EQ(run.boxes.seen[2].title, "ZEV Windows Flash utility");
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(cursorAfterwards, nullptr);
}

}  // namespace
}  // namespace fwpak::test
