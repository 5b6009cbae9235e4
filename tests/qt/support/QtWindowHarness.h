// The real Qt window of the program, driven by a test as a person would: message boxes are
// answered by clicking their buttons, the window's widgets are clicked and keyed, and what was
// painted is recorded. Drives are simulated; waits return at once.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/Main.h"
#include "app/Texts.h"
#include "drive/sim/SimMachine.h"
#include "tests/support/FakePlatform.h"
#include "ui/qt/QtBackend.h"

namespace fwpak::test {

struct SeenBox {
    std::string text;
    std::string title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool yesNo = false;
    bool windowShown = false;  // the main window was on screen when the box opened
    bool hourglass = false;    // the busy cursor was set when the box opened
    int width = 0;             // the box's width once it is up
};

// Answers every box by clicking one of its buttons: Yes/No boxes from a script (No once the
// script is used up, the safe answer), other boxes with OK.
class BoxAnswers {
  public:
    explicit BoxAnswers(ui::qt::QtBackend& backend);
    void Yes(int times = 1);
    void No();

    std::vector<SeenBox> seen;
    // Runs once the box is up, before its button is clicked.
    std::function<void(const SeenBox&)> beforeAnswer;

  private:
    void Answer(QMessageBox& box);

    ui::qt::QtBackend& backend_;
    std::deque<QMessageBox::StandardButton> script_;
};

// Records a description of a widget each time it is painted.
class PaintLog : public QObject {
  public:
    PaintLog(QWidget& widget, std::function<std::string(QWidget&)> describe);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::vector<std::string> painted;

  private:
    QWidget& widget_;
    std::function<std::string(QWidget&)> describe_;
};

// Counts how often a widget was shown.
class ShowCounter : public QObject {
  public:
    explicit ShowCounter(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    int shows = 0;
};

// One run of the program in the Qt window.
class QtWindowRun {
  public:
    QtWindowRun();
    explicit QtWindowRun(std::vector<drive::sim::SimDriveConfig> drives);

    // Runs the program with this package region. Once the window is shown, `whileShown` acts on
    // it; the window is then closed. Returns the program's exit code.
    int Run(std::span<const uint8_t> region, std::function<void(app::TFlashForm&)> whileShown = {},
            app::Edition edition = app::FirstEdition());
    int Run(std::span<const uint8_t> region, drive::Transport& transport,
            std::function<void(app::TFlashForm&)> whileShown = {},
            app::Edition edition = app::FirstEdition());

    template <class W>
    W* Find(const std::string& name) {
        return qobject_cast<W*>(backend.Form().Widget(name));
    }
    QWidget& Window() { return backend.Form().Window(); }

    drive::sim::SimMachine machine;
    platform::FakePlatform platform;
    ui::qt::QtBackend backend{app::ApplicationTitle};
    BoxAnswers boxes{backend};
    ShowCounter windowShows{backend.Form().Window()};
    bool loopRan = false;
};

// A person's actions on the window.
void ClickButton(QWidget* button);
void ChooseNextEntry(QWidget* comboBox);
void ChoosePreviousEntry(QWidget* comboBox);
void ClickListEntry(QWidget* list, int row);

// Texts of the widgets, as shown.
std::vector<std::string> ComboEntries(QWidget* comboBox);
std::vector<std::string> ListEntries(QWidget* list);

}  // namespace fwpak::test
