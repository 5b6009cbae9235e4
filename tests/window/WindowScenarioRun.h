// One run of the program in a real window, driven as a person would, whatever the front-end:
// the window scenarios (window_scenarios_test.cpp) are written once against this and run by
// each window's harness: the Qt window's offscreen (tests/qt/), the Win32 window's under Wine
// (tests/win32/). Each harness defines MakeWindowScenarioRun. Drives are simulated; waits
// return at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/Main.h"
#include "drive/sim/SimMachine.h"
#include "tests/support/FakePlatform.h"
#include "ui/Backend.h"
#include "ui/FormWindow.h"

namespace fwpak::test {

// A message box as it came up.
struct ScenarioBox {
    std::string text;
    std::string title;
    ui::Icon icon = ui::Icon::None;
    bool yesNo = false;
    bool windowShown = false;  // the main window was on screen when the box opened
    bool hourglass = false;    // the busy cursor was set when the box opened
};

class WindowScenarioRun {
  public:
    virtual ~WindowScenarioRun() = default;

    // Yes/No boxes are answered from this script, and No once it is used up (the safe answer);
    // other boxes with OK.
    virtual void Yes(int times = 1) = 0;
    virtual void No() = 0;

    // Runs the program with this package region on `transport` (the demonstration machine,
    // Machine(), by default). Once the window is shown, `whileShown` acts on it; the window is
    // then closed. Returns the program's exit code.
    virtual int Run(std::span<const uint8_t> region, drive::Transport& transport,
                    std::function<void(app::TFlashForm&)> whileShown = {}) = 0;
    int Run(std::span<const uint8_t> region,
            std::function<void(app::TFlashForm&)> whileShown = {}) {
        return Run(region, Machine(), std::move(whileShown));
    }

    virtual drive::sim::SimMachine& Machine() = 0;
    virtual platform::FakePlatform& Platform() = 0;
    virtual ui::FormWindow& Form() = 0;
    virtual const std::vector<ScenarioBox>& Boxes() = 0;
    // Whether the program's message loop ran, and how often the window came on screen.
    virtual bool LoopRan() = 0;
    virtual int WindowShows() = 0;

    // A person's actions on the controls of the layout, by name.
    virtual void Click(const std::string& button) = 0;
    virtual void ClickListEntry(const std::string& list, int row) = 0;

    // What the controls show: a caption (the window's title for the form, the chosen entry for
    // the drop-down list), the entries of a list, the chosen entry, the bar's position.
    virtual std::string Text(const std::string& control) = 0;
    virtual std::vector<std::string> Entries(const std::string& list) = 0;
    virtual int Chosen(const std::string& list) = 0;
    virtual bool Shown(const std::string& control) = 0;
    virtual bool Enabled(const std::string& control) = 0;
    virtual int Position(const std::string& bar) = 0;
    virtual bool Hourglass() = 0;
    // From now on, records what the control shows each time it is painted: its caption, or for
    // the progress bar "position/maximum". The record lives as long as the run.
    virtual const std::vector<std::string>& LogPaints(const std::string& control) = 0;
};

std::unique_ptr<WindowScenarioRun> MakeWindowScenarioRun();

}  // namespace fwpak::test
