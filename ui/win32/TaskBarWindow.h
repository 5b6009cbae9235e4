// The application's own window, which carries the program's task bar button with the
// application's title while the form's title bar shows the form's caption (a flasher's caption
// names its firmware; the button names the program). It is never seen: no size, no frame. The
// form is owned by it, so the form has no button of its own; minimising the form minimises this
// window (the system then hides the windows it owns), and the button's restore, activation and
// close reach the form.
#pragma once

#include <string>

#include "ui/win32/Win32Api.h"

namespace fwpak::ui::win32 {

class TaskBarWindow {
  public:
    explicit TaskBarWindow(const std::string& title);
    ~TaskBarWindow();
    TaskBarWindow(const TaskBarWindow&) = delete;
    TaskBarWindow& operator=(const TaskBarWindow&) = delete;

    HWND Window() const { return window_; }
    // The form it stands for; set once the form is made.
    void SetForm(HWND form) { form_ = form; }
    // The button is shown while the form is.
    void Show(bool shown);
    // The form's minimise: the whole application goes to the task bar.
    void Minimise();
    bool Minimised() const { return IsIconic(window_) != FALSE; }

  private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    HWND form_ = nullptr;
    bool formHidden_ = false;  // hidden by Minimise, shown again on restore
};

}  // namespace fwpak::ui::win32
