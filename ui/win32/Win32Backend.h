// The form layer's backend on Win32: the window's controls, modal message boxes (MessageBoxA)
// and the hourglass cursor.
#pragma once

#include <functional>
#include <string>

#include "ui/Backend.h"
#include "ui/win32/Win32FormWindow.h"

namespace fwpak::ui::win32 {

// The MessageBoxA style of a box: its icon and buttons.
UINT BoxStyle(Icon icon, Buttons buttons);

class Win32Backend : public Backend {
  public:
    // Plain messages carry `messageTitle` (the application's title) in their title bar.
    explicit Win32Backend(std::string messageTitle);
    ~Win32Backend() override;

    void Changed(const Control& control) override;
    void Repaint(const Control& control) override;
    Answer MessageBox(const std::string& text, const std::string& title, Icon icon, Buttons buttons,
                      Question question) override;
    void ShowMessage(const std::string& text) override;
    void SetCursor(Cursor cursor) override;

    Win32FormWindow& Form() { return window_; }

    // Called with every box just before it opens. Tests record the boxes through it; the
    // program sets none.
    struct BoxRequest {
        std::string text;
        std::string title;
        UINT style = 0;
        HWND owner = nullptr;
    };
    using BoxObserver = std::function<void(const BoxRequest& box)>;
    void SetBoxObserver(BoxObserver observer) { observer_ = std::move(observer); }

  private:
    int Show(const BoxRequest& box);

    Win32FormWindow window_;
    std::string messageTitle_;
    BoxObserver observer_;
};

}  // namespace fwpak::ui::win32
