// The window during a flash, under the offscreen platform: while the burn is out at the drive it
// goes on painting and answering, drops the user's clicks for good (no second flash), refuses a
// close request and the end of the session with a box that says why, and closes as usual after.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "drive/sim/DemoMachine.h"
#include "support/Packages.h"
#include "support/QtWindowHarness.h"
#include "ui/BusyEventPolicy.h"

namespace fwpak::test {
namespace {

using namespace std::chrono_literals;

const package::HeaderFields kRangePackage{
    "CDW-4816", "NORDA   CDW-4816", "A100-A1ZZ", "NORDA", "RELEASE", "A1B3.BIN", 0};

std::vector<uint8_t> ImageInstalling(const std::string& revision) {
    std::vector<uint8_t> image(524288, 0x5A);
    std::copy(revision.begin(), revision.end(), image.begin() + drive::sim::kImageRevisionOffset);
    return image;
}

bool IsBurn(const drive::ScsiCommand& command) {
    return command.cdb[0] == 0x3B && command.cdb[9] == 0x80;
}

// The demonstration machine, whose burn runs `duringBurn` (on the thread the command runs on)
// before the drive answers: the window's events are handled meanwhile, or never.
class SlowBurn : public drive::sim::SimMachine {
  public:
    SlowBurn() : SimMachine(drive::sim::DemoMachineDrives()) {}
    drive::OpenOutcome Open(const drive::DeviceAddress& address, drive::OpenMode mode) override {
        auto opened = SimMachine::Open(address, mode);
        if (opened.handle)
            opened.handle = std::make_unique<Handle>(std::move(opened.handle), *this);
        return opened;
    }

    std::function<void()> duringBurn;
    int burns = 0;

  private:
    class Handle : public drive::DeviceHandle {
      public:
        Handle(std::unique_ptr<drive::DeviceHandle> inner, SlowBurn& owner)
            : inner_(std::move(inner)), owner_(owner) {}
        drive::CommandOutcome Execute(const drive::ScsiCommand& command) override {
            if (IsBurn(command)) {
                ++owner_.burns;
                if (owner_.duringBurn) owner_.duringBurn();
            }
            return inner_->Execute(command);
        }

      private:
        std::unique_ptr<drive::DeviceHandle> inner_;
        SlowBurn& owner_;
    };
};

// What the window thread has done, for the command's thread to wait for.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    int paints = 0;
    bool refused = false;
    bool sessionAsked = false;
    bool sessionMayEnd = true;

    void Set(const std::function<void(Seen&)>& change) {
        std::lock_guard lock(mutex);
        change(*this);
        changed.notify_all();
    }
    // True when `done` held before the deadline; a window that handles nothing fails here.
    bool WaitFor(const std::function<bool(Seen&)>& done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 20s, [&] { return done(*this); });
    }
    int Paints() {
        std::lock_guard lock(mutex);
        return paints;
    }
};

// Tells of each paint of a widget.
class PaintCounter : public QObject {
  public:
    PaintCounter(QWidget& widget, Seen& seen) : seen_(seen) { widget.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) seen_.Set([](Seen& s) { ++s.paints; });
        return false;
    }

  private:
    Seen& seen_;
};

TEST(QtWindowBusy, MidFlashTheWindowPaintsRefusesToCloseAndDropsClicks) {
    QtWindowRun run;
    run.boxes.Yes(2);  // the warning and the confirmation; the restart offer is declined
    SlowBurn machine;
    const auto region = MakeRegion(kRangePackage, ImageInstalling("A1B3"));
    auto& form = run.backend.Form();
    Seen seen;
    PaintCounter windowPaints(run.Window(), seen);
    form.onRefusal = [&] { seen.Set([](Seen& s) { s.refused = true; }); };
    bool waitedForTheWindow = false;
    int paintsDuringBurn = 0;
    std::string refusalShown;
    std::string statusDuringBurn;
    // Whether the refusal was still up when each box of the handler opened.
    std::vector<bool> refusalUpAtBox;
    run.boxes.beforeAnswer = [&](const test::SeenBox&) {
        refusalUpAtBox.push_back(form.RefusalBox() != nullptr);
    };

    char driveAfterFlash = ' ';
    run.Run(region, machine, [&](app::TFlashForm& flashForm) {
        QWindow* window = run.Window().windowHandle();
        auto* button = run.Find<QPushButton>("FlashButton");
        auto* combo = run.Find<QComboBox>("ComboBox");
        ASSERT_NE(window, nullptr);

        machine.duringBurn = [&] {
            const int paintsBefore = seen.Paints();
            // The window system asks for a repaint, the user asks to close the window, clicks
            // FLASH again, and the desktop asks whether the session may end.
            QMetaObject::invokeMethod(&run.Window(), [&] { run.Window().update(); });
            QCoreApplication::postEvent(window, new QCloseEvent);
            const QPointF centre = QRectF(button->rect()).center();
            for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QCoreApplication::postEvent(
                    button, new QMouseEvent(
                                type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
            }
            // Commands that come as no input event: an accessibility tool presses FLASH, and
            // the drive list reports the second drive chosen.
            QMetaObject::invokeMethod(button, [button] { button->click(); });
            QMetaObject::invokeMethod(combo, [combo] { emit combo->activated(1); });
            QMetaObject::invokeMethod(&run.Window(), [&] {
                const bool mayEnd = form.MaySessionEnd();
                if (QMessageBox* box = form.RefusalBox()) refusalShown = box->text().toStdString();
                statusDuringBurn = run.Find<QGroupBox>("GroupBox2")->title().toStdString();
                seen.Set([mayEnd](Seen& s) {
                    s.sessionAsked = true;
                    s.sessionMayEnd = mayEnd;
                });
            });
            waitedForTheWindow = seen.WaitFor([paintsBefore](Seen& s) {
                return s.refused && s.sessionAsked && s.paints > paintsBefore;
            });
            paintsDuringBurn = seen.Paints() - paintsBefore;
        };

        ClickButton(button);
        // Whatever the window still holds is handled now: a dropped click never comes back.
        QCoreApplication::processEvents();

        EXPECT_EQ(run.Find<QGroupBox>("GroupBox2")->title().toStdString(), "Flash Completed.");
        EXPECT_TRUE(run.Window().isVisible());
        EXPECT_FALSE(form.Busy());
        EXPECT_EQ(form.RefusalBox(), nullptr);  // gone with the flash
        EXPECT_TRUE(form.MaySessionEnd());
        driveAfterFlash = flashForm.CurDrive != nullptr ? flashForm.CurDrive->Letter() : ' ';
        EXPECT_EQ(run.Find<QComboBox>("ComboBox")->currentIndex(), 0);
    });

    EXPECT_TRUE(waitedForTheWindow) << "the window handled no event while the burn was out";
    EXPECT_GE(paintsDuringBurn, 1);
    EXPECT_EQ(statusDuringBurn, "Don't turn off the system, Flash is in progress...");
    EXPECT_FALSE(seen.sessionMayEnd);
    EXPECT_EQ(refusalShown, ui::BusyRefusalText);
    EXPECT_EQ(form.Refusals(), 2);  // the close request and the session's end
    // One flash: the second click never arrived, before or after the first one's end.
    EXPECT_EQ(machine.burns, 1);
    EXPECT_EQ(driveAfterFlash, 'D');  // the drive the flash began with
    ASSERT_EQ(run.boxes.seen.size(), 3u);
    EXPECT_EQ(run.boxes.seen[2].text,
              "The system needs to be restarted for the changes to take effect ?");
    // The refusal was taken down when the flash ended, never left over the restart question.
    EXPECT_EQ(refusalUpAtBox, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(run.Window().isVisible());  // closed as usual once the flash had ended
}

}  // namespace
}  // namespace fwpak::test
