/*
 * Runs the whole program against a real Qt window while a test plays the person at it.
 * QtWindowRun::Run starts the program with a ScriptedLoop, which queues the test's actions, enters
 * the product's loop and closes the window when the actions are done. Boxes opened on the way are
 * recorded and clicked by BoxAnswers from a script that must be filled before they open. PaintLog
 * and ShowCounter watch events without consuming them, and the free functions at the end send real
 * mouse and key events or read entries back.
 */
#include "support/QtWindowHarness.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/EntryPoint.h"
#include "drive/AnsweringTransport.h"
#include "drive/sim/DemoMachine.h"
#include "ui/FormWindowLoop.h"

namespace fwpak::test {

// --- BoxAnswers ---

BoxAnswers::BoxAnswers(ui::qt::QtBackend& backend) : backend_(backend) {
    // The observer keeps a pointer to this object, so it must stay in place for as long as the
    // backend can open a box.
    backend_.SetBoxObserver([this](QMessageBox& box) { Answer(box); });
}

// Answers queue up and are used in order, one for each yes/no box. After Yes(2) a third such box
// finds the script empty and is answered No.
void BoxAnswers::Yes(int times) {
    for (int i = 0; i < times; ++i) script_.push_back(QMessageBox::Yes);
}

void BoxAnswers::No() {
    script_.push_back(QMessageBox::No);
}

// The box is recorded at once, with the state of the window and cursor at that moment, and its
// click is queued for later.
void BoxAnswers::Answer(QMessageBox& box) {
    SeenBox seenBox;
    seenBox.text = box.text().toStdString();
    seenBox.title = box.windowTitle().toStdString();
    seenBox.icon = box.icon();
    seenBox.yesNo = box.button(QMessageBox::Yes) != nullptr && box.button(QMessageBox::No);
    seenBox.windowShown = backend_.Form().Window().isVisible();
    const QCursor* cursor = QApplication::overrideCursor();
    seenBox.hourglass = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
    seen.push_back(seenBox);

    // A box without both Yes and No is answered OK and takes nothing from the script, so a plain
    // message between two questions does not shift their answers.
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    if (seenBox.yesNo) {
        answer = QMessageBox::No;
        if (!script_.empty()) {
            answer = script_.front();
            script_.pop_front();
        }
    }
    // The click lands once the box runs its own loop.
    const std::size_t index = seen.size() - 1;
    // The record is reached by index because seen may reallocate if another box is added first.
    // With the box as context, Qt drops the call if the box is destroyed before it fires. The
    // width is read only now, when the box has been laid out; beforeAnswer gets the earlier copy,
    // without it.
    QTimer::singleShot(0, &box, [this, &box, answer, seenBox, index] {
        seen[index].width = box.width();
        if (beforeAnswer) beforeAnswer(seenBox);
        QAbstractButton* button = box.button(answer);
        if (button != nullptr) QTest::mouseClick(button, Qt::LeftButton);
    });
}

// --- PaintLog, ShowCounter ---

PaintLog::PaintLog(QWidget& widget, std::function<std::string(QWidget&)> describe)
    : widget_(widget), describe_(std::move(describe)) {
    widget_.installEventFilter(this);
}

// The text is taken just before the widget handles the paint. Repeats in a row are stored once: A,
// A, B, A becomes A, B, A. Returning false lets the paint go on.
bool PaintLog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &widget_ && event->type() == QEvent::Paint) {
        const std::string text = describe_(widget_);
        if (painted.empty() || painted.back() != text) painted.push_back(text);
    }
    return false;
}

bool ShowCounter::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Show) ++shows;
    return false;
}

// --- QtWindowRun ---

namespace {

// The product's loop, with the test's actions queued to run once the window is up. The test
// acts on the window that the program's entry hands over after start-up.
class ScriptedLoop : public ui::MessageLoop {
  public:
    ScriptedLoop(QtWindowRun& run, std::function<void(app::TFlashForm&)> whileShown)
        : run_(run), whileShown_(std::move(whileShown)) {}

    // The actions are queued before the loop is entered, since the call to the product's loop
    // blocks. If start-up ends without reaching this point, loopRan stays false and the actions do
    // not run.
    void Run(ui::FlashFormControls& controls, ui::Application& application) override {
        run_.loopRan = true;
        QTimer::singleShot(0, &run_.Window(), [this] {
            // A person acts on the window once it is on the screen.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&run_.Window()));
            if (whileShown_ && form_ != nullptr) whileShown_(*form_);
            // Reached also when no actions were given, or when a failed ASSERT has left them
            // early, as that returns only from its own function.
            run_.Window().close();
        });
        ui::FormWindowLoop(run_.backend.Form(), run_.backend).Run(controls, application);
    }

    void FormReady(app::TFlashForm& form) { form_ = &form; }

  private:
    QtWindowRun& run_;
    std::function<void(app::TFlashForm&)> whileShown_;
    app::TFlashForm* form_ = nullptr;
};

}  // namespace

QtWindowRun::QtWindowRun() : QtWindowRun(drive::sim::DemoMachineDrives()) {}

QtWindowRun::QtWindowRun(std::vector<drive::sim::SimDriveConfig> drives)
    : machine(std::move(drives)) {}

int QtWindowRun::Run(std::span<const uint8_t> region,
                     std::function<void(app::TFlashForm&)> whileShown, app::Edition edition) {
    return Run(region, machine, std::move(whileShown), edition);
}

// The loop and the transport wrapper are locals that live for just this run. The region is a view,
// so the caller keeps its bytes alive until the call returns.
int QtWindowRun::Run(std::span<const uint8_t> region, drive::Transport& transport,
                     std::function<void(app::TFlashForm&)> whileShown, app::Edition edition) {
    ScriptedLoop loop(*this, std::move(whileShown));
    // As the window programs do: the window answers while a drive command is out.
    drive::AnsweringTransport answering(transport, [this] { backend.Form().KeepAnswering(); });
    return app::RunProgramWithOutcome({backend, platform, answering, edition, region}, loop,
                                      [&loop](app::TFlashForm& form) { loop.FormReady(form); })
        .exitCode;
}

// --- a person's actions ---

void ClickButton(QWidget* button) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// A real key press goes through the combo box's own handling, so it also emits the signals of a
// user's choice, which setting the index from code would not. On the last entry it changes
// nothing.
void ChooseNextEntry(QWidget* comboBox) {
    ASSERT_NE(comboBox, nullptr);
    QTest::keyClick(comboBox, Qt::Key_Down);
}

void ChoosePreviousEntry(QWidget* comboBox) {
    ASSERT_NE(comboBox, nullptr);
    QTest::keyClick(comboBox, Qt::Key_Up);
}

void ClickListEntry(QWidget* list, int row) {
    auto* view = qobject_cast<QListWidget*>(list);
    ASSERT_NE(view, nullptr);
    ASSERT_LT(row, view->count());
    const QRect place = view->visualItemRect(view->item(row));
    // The item's rectangle is in the viewport's coordinates, so the click goes to the viewport,
    // not the list. The row must be scrolled into view to be hit.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place.center());
}

// A null pointer or another kind of widget gives an empty result, the same as an empty combo box.
std::vector<std::string> ComboEntries(QWidget* comboBox) {
    std::vector<std::string> entries;
    if (auto* combo = qobject_cast<QComboBox*>(comboBox)) {
        for (int i = 0; i < combo->count(); ++i)
            entries.push_back(combo->itemText(i).toStdString());
    }
    return entries;
}

std::vector<std::string> ListEntries(QWidget* list) {
    std::vector<std::string> entries;
    if (auto* view = qobject_cast<QListWidget*>(list)) {
        for (int i = 0; i < view->count(); ++i)
            entries.push_back(view->item(i)->text().toStdString());
    }
    return entries;
}

}  // namespace fwpak::test
