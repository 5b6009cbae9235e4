// Start-up in the real Qt window: choosing a drive, the window's layout, the ways out of start-up
// and the exception box. The warning before the window and the drive list are window scenarios
// (tests/window/), run here too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <stdexcept>

#include "app/Texts.h"
#include "support/Packages.h"
#include "support/QtWindowHarness.h"
#include "ui/FlashFormLayout.h"

namespace fwpak::test {
namespace {

const package::HeaderFields kRangePackage{
    "CDW-4816", "NORDA   CDW-4816", "A100-A1ZZ", "norda", "RELEASE", "A1B3.BIN", 0};

// The demonstration machine's two drives that take the CDW-4816 package.
const std::vector<std::string> kEligibleLines{"0-0-0 D: NORDA   CDW-4816        A150",
                                              "0-0-0 E: NORDA   CDW-4816        A120"};

std::size_t CommandsSent(drive::sim::SimMachine& machine) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < machine.DriveCount(); ++i) count += machine.Drive(i).Log().size();
    return count;
}

TEST(QtWindow, ChoosingAnotherDriveInTheListMakesItTheCurrentDrive) {
    QtWindowRun run;
    run.boxes.Yes();
    const auto region = MakeRegion(kRangePackage);

    run.Run(region, [&](app::TFlashForm& form) {
        auto* combo = run.Find<QComboBox>("ComboBox");
        const std::size_t sentBefore = CommandsSent(run.machine);
        ASSERT_EQ(form.CurDrive, form.Drives->Current());
        EXPECT_EQ(form.CurDrive->Revision(), "A150");

        ChooseNextEntry(combo);
        EXPECT_EQ(combo->currentIndex(), 1);
        EXPECT_EQ(form.ComboBox.ItemIndex(), 1);
        ASSERT_NE(form.CurDrive, nullptr);
        EXPECT_EQ(form.CurDrive->Revision(), "A120");

        // Past the last entry the list stays where it is.
        ChooseNextEntry(combo);
        EXPECT_EQ(form.ComboBox.ItemIndex(), 1);
        ChoosePreviousEntry(combo);
        EXPECT_EQ(form.CurDrive->Revision(), "A150");
        // Choosing a drive sends no drive anything.
        EXPECT_EQ(CommandsSent(run.machine), sentBefore);
    });
}

TEST(QtWindow, NoEligibleDriveShowsTheErrorBoxAndTheWindowNeverShows) {
    drive::sim::SimDriveConfig other;
    other.vendor = "OTHERCO";
    other.product = "DVD-RW 9000";
    other.revision = "1.00";
    QtWindowRun run({other});
    run.boxes.Yes();
    const auto region = MakeRegion(kRangePackage);

    EXPECT_EQ(run.Run(region), 0);

    ASSERT_EQ(run.boxes.seen.size(), 2u);
    const SeenBox& error = run.boxes.seen[1];
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_FALSE(error.yesNo);
    EXPECT_EQ(error.text,
              "\nERROR:\n\nCan't found CDW-4816 firmware: A100-A1ZZ drive !\n"
              "\nThis flash utility only supports CDW-4816 firmware: A100-A1ZZ\n"
              "\nDetected drives:\n" +
                  std::string(59, '-') + "\n0-0-0 D: OTHERCO DVD-RW 9000     1.00\n");
    EXPECT_FALSE(run.loopRan);
    EXPECT_EQ(run.windowShows.shows, 0);
}

// A machine whose drive scan fails with an exception.
class FailingScan : public drive::sim::SimMachine {
  public:
    std::vector<drive::DeviceAddress> Scan() override {
        throw std::runtime_error("The drive scan failed.");
    }
};

TEST(QtWindow, EscapingExceptionIsShownInTheErrorBoxAndTheProgramEndsWithZero) {
    QtWindowRun run;
    run.boxes.Yes();
    FailingScan machine;
    const auto region = MakeRegion(kRangePackage);

    EXPECT_EQ(run.Run(region, machine), 0);

    ASSERT_EQ(run.boxes.seen.size(), 2u);
    const SeenBox& box = run.boxes.seen[1];
    EXPECT_EQ(box.text, "The drive scan failed.");
    EXPECT_EQ(box.title, "ZEV Windows Flash utility");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_FALSE(box.yesNo);
    EXPECT_EQ(run.windowShows.shows, 0);
}

TEST(QtWindow, WidgetsStandWhereTheLayoutTablePutsThemInTheTableFont) {
    ui::qt::QtBackend backend(app::ApplicationTitle);
    auto& window = backend.Form();

    for (const ui::ControlPlacement& placement : ui::FlashFormLayout()) {
        QWidget* widget = window.Widget(placement.name);
        ASSERT_NE(widget, nullptr) << placement.name;
        if (placement.parent == nullptr) continue;
        EXPECT_EQ(widget->parentWidget(), window.Widget(placement.parent)) << placement.name;
        EXPECT_EQ(widget->geometry(), QRect(placement.rect.left, placement.rect.top,
                                            placement.rect.width, placement.rect.height))
            << placement.name;
    }
    // The window sizes itself to the panel it holds, at the table's place.
    EXPECT_EQ(window.Window().size(), QSize(425, 201));
    EXPECT_EQ(window.Window().pos(), QPoint(192, 128));
    // The drive list takes no typed text: its entries are the only choices.
    EXPECT_FALSE(qobject_cast<QComboBox*>(window.Widget("ComboBox"))->isEditable());
    // Bold, its characters in a 16-pixel cell (descenders included), as the table's face.
    const QFont font = window.Widget("FlashButton")->font();
    EXPECT_TRUE(font.bold());
    EXPECT_LE(QFontMetrics(font).height(), 16);
    EXPECT_EQ(font.pixelSize(), ui::qt::FormFont().pixelSize());
}

TEST(QtWindow, TabGoesFromTheDriveListToTheFileListToTheButton) {
    ui::qt::QtBackend backend(app::ApplicationTitle);
    auto& window = backend.Form();
    QWidget* combo = window.Widget("ComboBox");

    std::vector<std::string> order;
    QWidget* widget = combo;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order.push_back(widget->objectName().toStdString());
        widget = widget->nextInFocusChain();
    } while (widget != combo && order.size() < 10);

    EXPECT_EQ(order, (std::vector<std::string>{"ComboBox", "FileListBox1", "FlashButton"}));
}

}  // namespace
}  // namespace fwpak::test
