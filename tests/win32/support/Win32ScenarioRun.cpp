// The window scenarios' run in the Win32 window (tests/window/WindowScenarioRun.h), over the
// Win32 harness: controls found by the layout's names, boxes answered by their buttons.
#include <map>

#include "support/Win32WindowHarness.h"
#include "window/WindowScenarioRun.h"

namespace fwpak::test {
namespace {

// The mask keeps just the icon bits, so the button type does not disturb the match: MB_YESNO |
// MB_ICONWARNING is 0x34, which masks to 0x30 and gives Warning. An information icon (0x40) has no
// case here and comes out as None, like a box without an icon.
ui::Icon IconOf(UINT style) {
    switch (style & MB_ICONMASK) {
        case MB_ICONWARNING:
            return ui::Icon::Warning;
        case MB_ICONERROR:
            return ui::Icon::Error;
        case MB_ICONQUESTION:
            return ui::Icon::Question;
        default:
            return ui::Icon::None;
    }
}

// Combo boxes and list boxes answer different message numbers, so Entries and Chosen must know the
// class before they ask. If the class name cannot be read, the buffer stays empty and the control
// is treated as a list box.
bool IsComboBox(HWND control) {
    char name[64] = {};
    GetClassNameA(control, name, sizeof(name));
    return lstrcmpiA(name, "ComboBox") == 0;
}

bool IsProgressBar(HWND control) {
    char name[64] = {};
    GetClassNameA(control, name, sizeof(name));
    return lstrcmpiA(name, PROGRESS_CLASSA) == 0;
}

class Win32ScenarioRun : public WindowScenarioRun {
  public:
    void Yes(int times) override { run_.Yes(times); }
    void No() override { run_.No(); }
    int Run(std::span<const uint8_t> region, drive::Transport& transport,
            std::function<void(app::TFlashForm&)> whileShown) override {
        return run_.Run(region, transport, std::move(whileShown));
    }

    drive::sim::SimMachine& Machine() override { return run_.machine; }
    platform::FakePlatform& Platform() override { return run_.platform; }
    ui::FormWindow& Form() override { return run_.backend.Form(); }
    // Rebuilt from the run's boxes on each call, so a reference kept from an earlier call shows
    // the new contents, and references to single entries do not survive.
    const std::vector<ScenarioBox>& Boxes() override {
        boxes_.clear();
        for (const SeenBox& seen : run_.boxes) {
            boxes_.push_back({seen.text, seen.title, IconOf(seen.style),
                              (seen.style & MB_TYPEMASK) == MB_YESNO, seen.windowShown,
                              seen.hourglass});
        }
        return boxes_;
    }
    bool LoopRan() override { return run_.loopRan; }
    int WindowShows() override { return run_.windowActivations; }

    void Click(const std::string& button) override { ClickButton(run_.Handle(button)); }
    void ClickListEntry(const std::string& list, int row) override {
        // The qualifier is needed: the member of the same name hides the free function that takes
        // a window handle.
        test::ClickListEntry(run_.Handle(list), row);
    }

    std::string Text(const std::string& control) override { return TextOf(run_.Handle(control)); }
    std::vector<std::string> Entries(const std::string& list) override {
        HWND handle = run_.Handle(list);
        return IsComboBox(handle) ? ComboEntries(handle) : ListEntries(handle);
    }
    // Gives -1 when no entry is selected, for both kinds of list.
    int Chosen(const std::string& list) override {
        HWND handle = run_.Handle(list);
        return static_cast<int>(
            SendMessageA(handle, IsComboBox(handle) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
    }
    // Also false while a parent window is hidden, even if the control itself is set visible.
    bool Shown(const std::string& control) override {
        return IsWindowVisible(run_.Handle(control)) != FALSE;
    }
    bool Enabled(const std::string& control) override {
        return IsWindowEnabled(run_.Handle(control)) != FALSE;
    }
    int Position(const std::string& bar) override { return ProgressPosition(run_.Handle(bar)); }
    bool Hourglass() override { return run_.backend.Form().Hourglass(); }
    // The returned reference stays valid until this object is destroyed: each log is allocated on
    // its own, so growing logs_ moves pointers and not the logs.
    const std::vector<std::string>& LogPaints(const std::string& control) override {
        auto log = std::make_unique<PaintLog>(run_.Handle(control), [](HWND handle) {
            // A bar is recorded as position over maximum, so position 3 with maximum 8 is logged
            // as "3/8"; other controls are recorded by their text.
            if (IsProgressBar(handle)) {
                return std::to_string(ProgressPosition(handle)) + "/" +
                       std::to_string(ProgressMax(handle));
            }
            return TextOf(handle);
        });
        return logs_.emplace_back(std::move(log))->painted;
    }

  private:
    Win32WindowRun run_;
    std::vector<ScenarioBox> boxes_;
    // Declared after run_ so that it is destroyed first: the logs detach from their controls
    // before the run and its window go.
    std::vector<std::unique_ptr<PaintLog>> logs_;
};

}  // namespace

std::unique_ptr<WindowScenarioRun> MakeWindowScenarioRun() {
    return std::make_unique<Win32ScenarioRun>();
}

}  // namespace fwpak::test
