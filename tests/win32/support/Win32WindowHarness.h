// The real Win32 window of the program, driven by a test as a person would: message boxes are
// answered by pressing their buttons, the window's controls are clicked, and what was painted is
// recorded. Drives are simulated; waits return at once.
#pragma once

#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/Main.h"
#include "app/Texts.h"
#include "drive/sim/SimMachine.h"
#include "tests/support/FakePlatform.h"
#include "ui/win32/Win32Backend.h"

namespace fwpak::test {

struct SeenBox {
    std::string text;
    std::string title;
    UINT style = 0;
    bool windowShown = false;  // the main window was on screen (and owns the box)
    bool hourglass = false;    // the busy cursor was set when the box opened
};

// One run of the program in the Win32 window.
class Win32WindowRun {
  public:
    Win32WindowRun();
    explicit Win32WindowRun(std::vector<drive::sim::SimDriveConfig> drives);
    ~Win32WindowRun();

    // Yes/No boxes are answered from this script, and No once it is used up (the safe answer);
    // other boxes with OK.
    void Yes(int times = 1);
    void No();

    // Runs the program with this package region. Once the window is shown, `whileShown` acts on
    // it from inside the message loop; the window is then closed. Returns the exit code.
    int Run(std::span<const uint8_t> region, std::function<void(app::TFlashForm&)> whileShown = {},
            app::Edition edition = app::FirstEdition());
    int Run(std::span<const uint8_t> region, drive::Transport& transport,
            std::function<void(app::TFlashForm&)> whileShown = {},
            app::Edition edition = app::FirstEdition());

    HWND Handle(const std::string& name) { return backend.Form().Handle(name); }
    HWND Window() { return backend.Form().Window(); }

    drive::sim::SimMachine machine;
    platform::FakePlatform platform;
    ui::win32::Win32Backend backend{app::ApplicationTitle};
    // Runs inside the system's reboot call of a restart (which returns at once on Windows).
    std::function<void()> duringRestart;
    std::vector<SeenBox> boxes;
    int windowActivations = 0;  // how often the main window came to the front
    bool loopRan = false;

  private:
    friend struct HarnessHooks;
    int AnswerFor(UINT style);
    std::deque<int> script_;
    std::deque<int> pending_;  // answers of boxes announced but not yet up
};

// Records a description of a control each time it is painted.
class PaintLog {
  public:
    PaintLog(HWND control, std::function<std::string(HWND)> describe);
    ~PaintLog();
    std::vector<std::string> painted;

  private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    HWND control_;
    std::function<std::string(HWND)> describe_;
};

// A person's actions on the window.
void ClickButton(HWND button);
void ChooseEntry(HWND comboBox, int index);
void ClickListEntry(HWND list, int row);

// What the controls show.
std::string TextOf(HWND control);
std::vector<std::string> ComboEntries(HWND comboBox);
std::vector<std::string> ListEntries(HWND list);
int ProgressPosition(HWND bar);
int ProgressMax(HWND bar);
// The texts of the message boxes of this process that are up now (on any thread).
std::vector<std::string> OpenBoxTexts(const std::string& title);

}  // namespace fwpak::test
