// Every text the window can show fits its control, measured with the font the control uses as
// its style lays the control out (offscreen): the status captions stand above the progress bar
// and inside the group box, the button's caption keeps clear of its edges, the label and the
// drive list show their texts whole, the boxes' titles have room, and the empty progress bar is
// no white field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>

#include "support/Packages.h"
#include "support/QtWindowHarness.h"
#include "tests/support/FakePlatform.h"
#include "ui/FlashFormLayout.h"
#include "ui/qt/QtBackend.h"

namespace fwpak::test {
namespace {

// The statuses of the flash sequence and the builder. File names are the widest of the 8.3
// names the model database's masks pick.
std::vector<std::string> Statuses() {
    const std::string profile = "Write profile to drive's DRAM... ";
    const std::string image = "Write BIN to drive's DRAM... ";
    const std::string critical = "Drive entry critical... ";
    const std::string verify = "Read back and Verify drive's DRAM... ";
    return {profile,
            profile + ", Fail! ",
            image,
            image + ", Fail! ",
            critical,
            critical + ", Fail! ",
            verify,
            verify + ", Valid Profile Fail!",
            verify + ", Read Fail! ",
            verify + ", Compare BIN and DRAM Fail! ",
            "Don't turn off the system, Flash is in progress...",
            "Flash Fail.",
            "Flash Completed.",
            "Building MMMMMMMM.BIN  Please wait... ",
            "Build MMMMMMMM.EXE complete!"};
}

std::vector<std::string> Labels() {
    return {"Select the NORDA drive you want to update:",
            "Select the MMMMMMMMMMMM drive you want to update:", "Select Model: "};
}

// Device lines (address, a drive's character, 28 columns of identity) and model entries.
std::vector<std::string> ListEntries() {
    return {"0-0-0 D: NORDA   CDW-4816        A150", "0-0-0 z: MMMMMMMMWWWWWWWWWWWWWWWWMMMM",
            "0  A100-A1ZZ NORDA   CDW-4816", "99 MMMMMMMMM WWWWWWWWWWWWWWWWWWWWWWWW"};
}

class WindowTexts : public ::testing::Test {
  protected:
    WindowTexts() { backend.Form().Window().show(); }

    template <class W>
    W& Widget(const std::string& name) {
        return *qobject_cast<W*>(backend.Form().Widget(name));
    }

    ui::qt::QtBackend backend{"ZEV Windows Flash utility"};
    platform::FakePlatform platform;
    ui::FlashFormControls controls{backend, platform};
};

TEST_F(WindowTexts, TheFormFontIsBoldInA16PixelCell) {
    const QFont font = ui::qt::FormFont();
    EXPECT_TRUE(font.bold());
    EXPECT_LE(QFontMetrics(font).height(), 16);
    EXPECT_GE(QFontMetrics(font).height(), 13);
}

TEST_F(WindowTexts, EveryStatusStandsWholeAboveTheProgressBar) {
    auto& box = Widget<QGroupBox>("GroupBox2");
    const QRect bar = Widget<QProgressBar>("ProgressBar").geometry();
    for (const std::string& status : Statuses()) {
        controls.GroupBox2.SetCaption(status);
        // What is seen of it: the trailing blanks of some statuses take no room.
        QString text = QString::fromStdString(status);
        while (text.endsWith(QLatin1Char(' '))) text.chop(1);
        QStyleOptionGroupBox option;
        option.initFrom(&box);
        option.text = box.title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect place = box.style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                        QStyle::SC_GroupBoxLabel, &box);
        const QFontMetrics metrics(box.font());
        EXPECT_TRUE(box.font().bold()) << status;
        EXPECT_GE(place.width(), metrics.horizontalAdvance(text)) << status;
        EXPECT_LT(place.right(), box.width() - place.left()) << status << ": cut at the right";
        EXPECT_GE(place.height(), metrics.height()) << status;
        // The style draws the text's cell in the middle of its place.
        const int cellTop = place.top() + (place.height() - metrics.height()) / 2;
        EXPECT_LT(cellTop + metrics.height() - 1, bar.top())
            << status << ": descenders under the bar";
        EXPECT_GE(box.font().pixelSize(), 9) << status;
    }
}

// The status box's caption is drawn in the font of the label above it, as in the Win32 window:
// the layout leaves the caption one cell above the progress bar. Only a status wider than the
// box in that font (two of the read-back failures) is drawn smaller.
TEST_F(WindowTexts, TheStatusCaptionIsDrawnInTheLabelsFontUnlessTooWide) {
    controls.SelectDriveLabel.SetCaption(Labels().front());
    const QFont labelFont = Widget<QLabel>("SelectDriveLabel").font();
    EXPECT_EQ(labelFont, ui::qt::FormFont());
    auto& box = Widget<QGroupBox>("GroupBox2");
    int fullSize = 0;
    for (const std::string& status : Statuses()) {
        controls.GroupBox2.SetCaption(status);
        const int width = QFontMetrics(labelFont).horizontalAdvance(QString::fromStdString(status));
        if (width > ui::qt::TextRoom(box)) {
            EXPECT_LT(box.font().pixelSize(), labelFont.pixelSize()) << status;
            continue;
        }
        ++fullSize;
        EXPECT_EQ(box.font(), labelFont) << status << ": caption in " << box.font().pixelSize()
                                         << " pixels, label in " << labelFont.pixelSize();
    }
    // Every status of a flash that goes well, and of a build, is among them.
    EXPECT_GE(fullSize, 13);
}

TEST_F(WindowTexts, TheButtonsCaptionKeepsClearOfItsEdges) {
    auto& button = Widget<QPushButton>("FlashButton");
    for (const char* caption : {"FLASH", "Build"}) {
        controls.FlashButton.SetCaption(caption);
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        const QRect face =
            button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
        const QFontMetrics metrics(button.font());
        const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
        EXPECT_LE(metrics.horizontalAdvance(QString::fromLatin1(caption)) + 2 * margin,
                  face.width())
            << caption;
        EXPECT_LE(metrics.height(), face.height()) << caption;
        EXPECT_TRUE(button.font().bold());
    }
}

TEST_F(WindowTexts, TheLabelAndTheDriveListShowTheirTextsWhole) {
    auto& label = Widget<QLabel>("SelectDriveLabel");
    for (const std::string& text : Labels()) {
        controls.SelectDriveLabel.SetCaption(text);
        const QFontMetrics metrics(label.font());
        EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(text)),
                  label.contentsRect().width())
            << text;
        EXPECT_LE(metrics.height(), label.height()) << text;
    }
    auto& combo = Widget<QComboBox>("ComboBox");
    for (const std::string& entry : ListEntries()) controls.ComboBox.Add(entry);
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, &combo);
    for (const std::string& entry : ListEntries()) {
        EXPECT_LE(QFontMetrics(combo.font()).horizontalAdvance(QString::fromStdString(entry)),
                  field.width())
            << entry;
    }
}

TEST_F(WindowTexts, TheEmptyProgressBarIsNoTextField) {
    auto& bar = Widget<QProgressBar>("ProgressBar");
    controls.ProgressBar.SetPosition(0);
    const QImage groove = bar.grab().toImage();
    QLineEdit field;
    field.resize(bar.size());
    const QImage text = field.grab().toImage();
    const QPoint centre(bar.width() / 2, bar.height() / 2);
    EXPECT_NE(groove.pixelColor(centre), text.pixelColor(centre));
}

TEST(WindowBoxes, EveryBoxHasRoomForItsTitle) {
    QtWindowRun run;
    run.boxes.Yes(2);
    const package::HeaderFields fields{
        "CDW-4816", "NORDA   CDW-4816", "A100-A1ZZ", "NORDA", "RELEASE", "A1B3.BIN", 0};
    std::vector<uint8_t> image(524288, 0x11);
    const auto region = MakeRegion(fields, image);
    run.Run(region, [&](app::TFlashForm&) { ClickButton(run.Find<QPushButton>("FlashButton")); });

    ASSERT_EQ(run.boxes.seen.size(), 3u);  // the warning, the confirmation, the restart offer
    const QFontMetrics title(ui::qt::FormFont());
    for (const SeenBox& box : run.boxes.seen) {
        // A title bar's icon and buttons take about 100 pixels besides the title.
        EXPECT_GE(box.width, title.horizontalAdvance(QString::fromStdString(box.title)) + 100)
            << box.text;
    }
}

}  // namespace
}  // namespace fwpak::test
