// The Build click in the real Qt window beside the builder's core, in the same process and
// the same run: the window is started in template mode as a person starts it, the first image
// file is chosen, and Build is clicked; each click is followed by the core (BuildFlasherFile
// without a window) on the same template, model and image. Prints, per template, the median of
// each and their ratio. The files come from bench/run.sh, in the directory named by
// FWPAK_BENCH_DIR (template-2M, template-9M, template-64M, Fwpak.INI, A1B3.BIN, A1C5.BIN).
//
//   QT_QPA_PLATFORM=offscreen fwpak_qt_build_click [RUNS]
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/EntryPoint.h"
#include "app/Main.h"
#include "app/Texts.h"
#include "app/flasherfile/FlasherBuild.h"
#include "app/flasherfile/ModelDatabase.h"
#include "drive/AnsweringTransport.h"
#include "drive/sim/DemoMachine.h"
#include "drive/sim/SimMachine.h"
#include "package/EmbeddedRegion.h"
#include "package/PackageLayout.h"
#include "platform/NativePlatform.h"
#include "ui/FormWindowLoop.h"
#include "ui/qt/QtBackend.h"

namespace {

namespace fs = std::filesystem;
namespace flasherfile = fwpak::app::flasherfile;
using Clock = std::chrono::steady_clock;

// The system's clock and services, with the program's own path and current directory set by
// the benchmark: the window takes its template from there and writes into the directory.
class BenchPlatform : public fwpak::platform::Platform {
  public:
    void Wait(unsigned milliseconds) override { system_->Wait(milliseconds); }
    uint64_t ElapsedMilliseconds() const override { return system_->ElapsedMilliseconds(); }
    fs::path ExecutablePath() const override { return executable; }
    fs::path CurrentDirectory() const override { return directory; }
    bool SetCurrentDirectory(const fs::path& to) override {
        directory = to;
        return true;
    }
    std::unique_ptr<fwpak::platform::ProfileFile> OpenProfileFile(
        const fs::path& path) const override {
        return system_->OpenProfileFile(path);
    }
    fwpak::platform::RestartOutcome Restart() override { return {false, "not in a benchmark"}; }
    bool IsTerminal(fwpak::platform::StandardStream stream) const override {
        return system_->IsTerminal(stream);
    }

    fs::path executable;
    fs::path directory;

  private:
    std::unique_ptr<fwpak::platform::Platform> system_ = fwpak::platform::MakeNativePlatform();
};

// The window's loop, with the measurement queued to run once the window is up; the window is
// closed when it is done.
class MeasuringLoop : public fwpak::ui::MessageLoop {
  public:
    MeasuringLoop(fwpak::ui::qt::QtBackend& backend, std::string& failure,
                  std::function<void()> measure)
        : backend_(backend), failure_(failure), measure_(std::move(measure)) {}

    void Run(fwpak::ui::FlashFormControls& controls, fwpak::ui::Application& application) override {
        QTimer::singleShot(0, &backend_.Form().Window(), [this] {
            if (!QTest::qWaitForWindowExposed(&backend_.Form().Window())) {
                failure_ = "the window was never shown";
            } else {
                measure_();
            }
            backend_.Form().Window().close();
        });
        fwpak::ui::FormWindowLoop(backend_.Form(), backend_).Run(controls, application);
    }

  private:
    fwpak::ui::qt::QtBackend& backend_;
    std::string& failure_;
    std::function<void()> measure_;
};

// Counts the paints of every widget while it is installed on the application.
class PaintCounter : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            ++paints;
            if (std::getenv("FWPAK_BENCH_PAINTS")) {
                std::fprintf(stderr, "paint %s %s\n", watched->metaObject()->className(),
                             watched->objectName().toStdString().c_str());
            }
        }
        return false;
    }
    long paints = 0;
};

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const char* benchDir = std::getenv("FWPAK_BENCH_DIR");
    const fs::path dir = benchDir ? fs::path(benchDir) : fs::current_path();
    const fs::path window = dir / "click";
    const fs::path core = dir / "click-core";
    fs::create_directories(window);
    fs::create_directories(core);
    for (const char* name : {"A1B3.BIN", "A1C5.BIN"}) {
        fs::copy_file(dir / name, window / name, fs::copy_options::overwrite_existing);
    }
    // The window reads its model database beside its program at start-up.
    fs::copy_file(dir / "Fwpak.INI", window / "Fwpak.INI", fs::copy_options::overwrite_existing);

    const auto region = fwpak::package::EmbeddedRegion();
    const auto keyWord = region.first(fwpak::package::kKeyWordSize);

    QApplication application(argc, argv);
    fwpak::ui::qt::QtBackend backend(fwpak::app::ApplicationTitle);
    BenchPlatform platform;
    platform.executable = window / "Fwpak";
    platform.directory = window;
    const auto database = flasherfile::ReadModelDatabase(dir / "Fwpak.INI", platform);
    if (!database.Ok()) {
        std::fprintf(stderr, "%s\n", database.error.c_str());
        return 1;
    }
    fwpak::drive::sim::SimMachine machine(fwpak::drive::sim::DemoMachineDrives());
    fwpak::drive::AnsweringTransport answering(machine,
                                               [&backend] { backend.Form().KeepAnswering(); });

    std::string failure;
    MeasuringLoop loop(backend, failure, [&] {
        auto* list = qobject_cast<QListWidget*>(backend.Form().Widget("FileListBox1"));
        auto* button = qobject_cast<QPushButton*>(backend.Form().Widget("FlashButton"));
        auto* status = qobject_cast<QGroupBox*>(backend.Form().Widget("GroupBox2"));
        if (list == nullptr || button == nullptr || status == nullptr || list->count() == 0) {
            failure = "the window has no file list, Build button or status";
            return;
        }
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        if (!button->isEnabled()) {
            failure =
                "Build stays disabled after a click on " + list->item(0)->text().toStdString();
            return;
        }
        const fs::path image = window / list->item(0)->text().toStdString();
        const fs::path output = window / flasherfile::FlasherOutputName(image.filename().string());
        const auto request =
            flasherfile::MakeBuildRequest({}, keyWord, database.models[0], image, core);

        std::printf("template clicks core_ms click_ms ratio paints_per_click\n");
        PaintCounter counter;
        QApplication::instance()->installEventFilter(&counter);
        for (const int megabytes : {2, 9, 64}) {
            const fs::path program = dir / ("template-" + std::to_string(megabytes) + "M");
            platform.executable = program;
            auto coreRequest = request;
            coreRequest.templatePath = program;
            counter.paints = 0;
            std::vector<double> clicks;
            std::vector<double> cores;
            // One of each first, not counted: the file system's cache holds the template.
            for (int i = -1; i < runs; ++i) {
                fs::remove(output);
                auto started = Clock::now();
                QTest::mouseClick(button, Qt::LeftButton);
                const double click = Milliseconds(Clock::now() - started);
                if (status->title().toStdString().find("complete!") == std::string::npos) {
                    failure = "the click built nothing: " + status->title().toStdString();
                    return;
                }
                fs::remove(core / output.filename());
                started = Clock::now();
                const auto built = flasherfile::BuildFlasherFile(coreRequest, nullptr);
                const double direct = Milliseconds(Clock::now() - started);
                if (!built.complete) {
                    failure = "the core built nothing: " + built.message;
                    return;
                }
                if (i < 0) continue;
                clicks.push_back(click);
                cores.push_back(direct);
            }
            const double click = Median(clicks);
            const double direct = Median(cores);
            std::printf("%dM %d %.3f %.3f %.2f %.1f\n", megabytes, runs, direct, click,
                        click / direct, static_cast<double>(counter.paints) / (runs + 1));
        }
    });

    platform.executable = window / "Fwpak";
    fs::copy_file(dir / "template-9M", platform.executable, fs::copy_options::overwrite_existing);
    const auto outcome = fwpak::app::RunProgramWithOutcome(
        {backend, platform, answering, fwpak::app::FirstEdition(), region}, loop);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    return outcome.exitCode;
}
