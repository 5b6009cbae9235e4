// Takes the pictures of the window for the documentation: a person's session with the program
// on the demonstration machine, on a real display (docs/take-screenshots.sh runs it under
// Xvfb). The template program builds a flasher for A1B3.BIN, which then starts, lists its drives
// and flashes the first one. Each picture shows the program's windows as they are on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <iostream>

#include "app/flasherfile/FlasherWriter.h"
#include "package/EmbeddedRegion.h"
#include "package/KeyWordSearch.h"
#include "package/PackageLayout.h"
#include "sampledata/SampleData.h"
#include "support/QtWindowHarness.h"
#include "support/ScratchDirectory.h"

namespace fwpak::test {
namespace {

std::filesystem::path outputDirectory;
int failures = 0;

// Saves the part of the screen that holds the program's visible windows.
void Grab(const std::string& name) {
    QTest::qWait(400);  // let the window system map and paint what just opened
    QRect area;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) area |= widget->frameGeometry();
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    area = area.adjusted(-16, -16, 16, 16) & screen->geometry();
    const QPixmap picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const auto file = outputDirectory / name;
    if (picture.isNull() || !picture.save(QString::fromStdString(file.string()), "PNG")) {
        std::cerr << "cannot save " << file << "\n";
        ++failures;
        return;
    }
    std::cout << "saved " << file.string() << "\n";
}

std::vector<uint8_t> RegionOf(const std::vector<uint8_t>& flasher) {
    const auto keyWord = package::EmbeddedRegion().first(package::kKeyWordSize);
    const auto at = package::FindKeyWord(flasher, keyWord);
    if (!at) return {};
    const std::size_t end = std::min(flasher.size(), *at + package::kRegionSize);
    return {flasher.begin() + static_cast<std::ptrdiff_t>(*at),
            flasher.begin() + static_cast<std::ptrdiff_t>(end)};
}

void TakeAll() {
    ScratchDirectory dir;
    const auto program = dir / "Fwpak";
    std::filesystem::copy_file(FWPAK_TEMPLATE_EXECUTABLE, program);
    std::string error;
    if (!sampledata::WriteSampleData(dir.Path(), error)) {
        std::cerr << error << "\n";
        ++failures;
        return;
    }

    // Template mode: a model and an image file chosen, then the flasher built.
    {
        QtWindowRun run;
        run.platform.executablePath = program;
        run.platform.currentDirectory = dir.Path();
        run.Run(package::EmbeddedRegion(), [&](app::TFlashForm&) {
            ClickListEntry(run.Find<QListWidget>("FileListBox1"), 0);
            Grab("template-mode.png");
            ClickButton(run.Find<QPushButton>("FlashButton"));
            Grab("template-build.png");
        });
    }

    // The flasher: its warning, its drive list, and a flash to the end.
    const auto flasher = ReadBytes(dir / "A1B3.EXE");
    const auto region = RegionOf(flasher);
    if (region.size() != package::kRegionSize) {
        std::cerr << "the flasher was not built\n";
        ++failures;
        return;
    }
    QtWindowRun run;
    run.boxes.Yes(2);  // the warning and the confirmation; the restart offer is declined
    run.boxes.beforeAnswer = [](const SeenBox& box) {
        if (box.text.starts_with("\nWARNING:")) Grab("flasher-warning.png");
    };
    run.Run(region, [&](app::TFlashForm&) {
        auto* combo = run.Find<QComboBox>("ComboBox");
        combo->showPopup();
        Grab("flasher-drive-list.png");
        combo->hidePopup();
        QTest::qWait(100);
        ClickButton(run.Find<QPushButton>("FlashButton"));
        Grab("flash-completed.png");
    });
}

}  // namespace
}  // namespace fwpak::test

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT-DIRECTORY\n";
        return 2;
    }
    fwpak::test::outputDirectory = argv[1];
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    fwpak::test::TakeAll();
    return fwpak::test::failures == 0 ? 0 : 1;
}
