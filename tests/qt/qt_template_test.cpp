// Template mode in the real Qt window: the models of the database, the file list that follows
// the chosen model, Build enabled by a click on a file, the busy cursor while building, and the
// written flasher starting in flasher mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cctype>
#include <clocale>
#include <filesystem>
#include <fstream>

#include "app/flasherfile/FlasherWriter.h"
#include "package/EmbeddedRegion.h"
#include "package/KeyWordSearch.h"
#include "package/PackageLayout.h"
#include "sampledata/SampleData.h"
#include "support/QtWindowHarness.h"
#include "support/ScratchDirectory.h"

namespace fwpak::test {
namespace {

// A directory with a copy of the template program ("Fwpak"), the sample database beside it and
// the sample images; the window runs with it as the current directory.
class TemplateWorkspace {
  public:
    TemplateWorkspace() {
        std::filesystem::copy_file(FWPAK_TEMPLATE_EXECUTABLE, ProgramPath());
        std::string error;
        if (!sampledata::WriteSampleData(dir.Path(), error)) ADD_FAILURE() << error;
        run.platform.executablePath = ProgramPath();
        run.platform.currentDirectory = dir.Path();
    }
    std::filesystem::path ProgramPath() const { return dir / "Fwpak"; }

    ScratchDirectory dir;
    QtWindowRun run;
};

std::string Title(QWidget& window) {
    return window.windowTitle().toStdString();
}

// The package region of a written flasher, found by its key-word.
std::vector<uint8_t> RegionOf(const std::vector<uint8_t>& flasher) {
    const auto keyWord = package::EmbeddedRegion().first(package::kKeyWordSize);
    const auto at = package::FindKeyWord(flasher, keyWord);
    if (!at) return {};
    const auto end = flasher.begin() + static_cast<std::ptrdiff_t>(
                                           std::min(flasher.size(), *at + package::kRegionSize));
    return {flasher.begin() + static_cast<std::ptrdiff_t>(*at), end};
}

TEST(QtWindowTemplate, ChoosingAModelAndAFileBuildsAFlasherThatStartsInFlasherMode) {
    TemplateWorkspace space;
    auto& run = space.run;
    PaintLog status(*run.Find<QGroupBox>("GroupBox2"), [](QWidget& widget) {
        const bool busy = QApplication::overrideCursor() != nullptr &&
                          QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        return qobject_cast<QGroupBox*>(&widget)->title().toStdString() + (busy ? " [busy]" : "");
    });
    const auto region = package::EmbeddedRegion();

    const int exitCode = run.Run(region, [&](app::TFlashForm& form) {
        auto* combo = run.Find<QComboBox>("ComboBox");
        auto* list = run.Find<QListWidget>("FileListBox1");
        auto* button = run.Find<QPushButton>("FlashButton");
        EXPECT_EQ(Title(run.Window()), " Flash Utility V1.049 A100-A1ZZ [Buiding]");
        EXPECT_EQ(run.Find<QLabel>("SelectDriveLabel")->text().toStdString(), "Select Model: ");
        EXPECT_EQ(ComboEntries(combo), (std::vector<std::string>{"A100-A1ZZ NORDA   CDW-4816",
                                                                 "--------- NORDA   CDW-5224"}));
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(ListEntries(list), (std::vector<std::string>{"A1B3.BIN", "A1C5.BIN"}));
        EXPECT_EQ(button->text().toStdString(), "Build");
        EXPECT_FALSE(button->isEnabled());

        // The file list follows the chosen model's mask.
        ChooseNextEntry(combo);
        EXPECT_EQ(ListEntries(list), (std::vector<std::string>{"B5A2.BIN"}));
        EXPECT_EQ(Title(run.Window()), " Flash Utility V1.049 --------- [Buiding]");
        ClickListEntry(list, 0);
        EXPECT_TRUE(button->isEnabled());
        // Another model needs another click on a file before a build.
        ChoosePreviousEntry(combo);
        EXPECT_EQ(ListEntries(list), (std::vector<std::string>{"A1B3.BIN", "A1C5.BIN"}));
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_FALSE(button->isEnabled());

        ClickListEntry(list, 0);
        EXPECT_EQ(form.BinFileName, "A1B3.BIN");
        EXPECT_TRUE(button->isEnabled());
        ClickButton(button);
        EXPECT_EQ(run.Find<QGroupBox>("GroupBox2")->title().toStdString(),
                  "Build A1B3.EXE complete!");
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    });

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(run.boxes.seen.empty());
    // The building text and the result were painted during the build, under the busy cursor.
    EXPECT_NE(std::find(status.painted.begin(), status.painted.end(),
                        "Building A1B3.BIN  Please wait...  [busy]"),
              status.painted.end())
        << ::testing::PrintToString(status.painted);
    const auto flasher = ReadBytes(space.dir / "A1B3.EXE");
    ASSERT_EQ(flasher.size(), std::filesystem::file_size(space.ProgramPath()));

    // The written flasher starts in flasher mode, for its model, on the demonstration machine.
    const auto flasherRegion = RegionOf(flasher);
    ASSERT_EQ(flasherRegion.size(), package::kRegionSize);
    QtWindowRun flasherRun;
    flasherRun.boxes.Yes();
    flasherRun.Run(flasherRegion, [&](app::TFlashForm&) {
        EXPECT_EQ(Title(flasherRun.Window()), "NORDA Flash Utility V1.049 CDW-4816");
        EXPECT_EQ(ComboEntries(flasherRun.Find<QComboBox>("ComboBox")),
                  (std::vector<std::string>{"0-0-0 D: NORDA   CDW-4816        A150",
                                            "0-0-0 E: NORDA   CDW-4816        A120"}));
        EXPECT_FALSE(flasherRun.Find<QListWidget>("FileListBox1")->isVisible());
        EXPECT_EQ(flasherRun.Find<QPushButton>("FlashButton")->text().toStdString(), "FLASH");
    });
    ASSERT_EQ(flasherRun.boxes.seen.size(), 1u);
    EXPECT_EQ(flasherRun.boxes.seen[0].icon, QMessageBox::Warning);
    EXPECT_NE(flasherRun.boxes.seen[0].text.find("NORDA CDW-4816 drive with firmware:A100-A1ZZ"),
              std::string::npos);
}

// The window adopts the user's locale. Under a Turkish one the C library's case mapping leaves
// 'i' and 'I' apart; the database's keys, its section names and the file mask still match, as
// ASCII. Run with LC_ALL=tr_TR.UTF-8 by its own CTest entry; skipped where the locale is not set.
TEST(QtWindowTurkish, LowerCaseDatabaseAndFileNamesMatchUnderTheUsersLocale) {
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    volatile int upperI = std::toupper('i');
    if (locale == nullptr || std::string(locale).rfind("tr_TR", 0) != 0 || upperI != 'i') {
        GTEST_SKIP() << "not under a Turkish locale (run with LC_ALL=tr_TR.UTF-8 and LOCPATH)";
    }
    ScratchDirectory dir;
    std::filesystem::copy_file(FWPAK_TEMPLATE_EXECUTABLE, dir / "Fwpak");
    std::ofstream(dir / "Fwpak.INI")
        << "[model00]\nmodel=CDW-4816\ninquiry=NORDA   CDW-4816\n"
           "fw-range=A100-A199\nbinmask=A1*.BIN\nvendor=Nordic\nnote=\n";
    std::ofstream(dir / "a1b3.bin") << std::string(package::kImageAreaSize, '\x5A');
    QtWindowRun run;
    run.platform.executablePath = dir / "Fwpak";
    run.platform.currentDirectory = dir.Path();

    run.Run(package::EmbeddedRegion(), [&](app::TFlashForm&) {
        EXPECT_EQ(ComboEntries(run.Find<QComboBox>("ComboBox")),
                  (std::vector<std::string>{"A100-A199 NORDA   CDW-4816"}));
        EXPECT_EQ(ListEntries(run.Find<QListWidget>("FileListBox1")),
                  (std::vector<std::string>{"a1b3.bin"}));
    });
    EXPECT_TRUE(run.boxes.seen.empty()) << run.boxes.seen[0].text;
}

TEST(QtWindowTemplate, MissingDatabaseIsAPlainMessageAndTheWindowNeverShows) {
    ScratchDirectory dir;
    QtWindowRun run;
    run.platform.executablePath = dir / "Fwpak";
    run.platform.currentDirectory = dir.Path();

    EXPECT_EQ(run.Run(package::EmbeddedRegion()), 0);

    ASSERT_EQ(run.boxes.seen.size(), 1u);
    const SeenBox& message = run.boxes.seen[0];
    EXPECT_EQ(message.text, "Can't load " + (dir / "Fwpak.INI").string());
    EXPECT_EQ(message.icon, QMessageBox::NoIcon);
    EXPECT_EQ(message.title, "ZEV Windows Flash utility");
    EXPECT_FALSE(message.yesNo);
    EXPECT_EQ(run.windowShows.shows, 0);
}

}  // namespace
}  // namespace fwpak::test
