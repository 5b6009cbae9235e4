// The main window in plain Win32 controls, made from the window's layout table: one control per
// row at the table's position and size (scaled from 96 dots per inch to the window's), with the
// table's font, captions and tab order. It copies each form control's state into its Win32
// control, turns what the user does into the form controls' user events, and keeps the window
// answering while a handler runs (the busy guard).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>

#include "ui/FlashFormLayout.h"
#include "ui/FormWindow.h"
#include "ui/win32/SideBox.h"
#include "ui/win32/TaskBarWindow.h"
#include "ui/win32/Win32Api.h"

namespace fwpak::ui::win32 {

// The table's rectangle at this many dots per inch (the table is made for 96).
RECT ScaledRect(const Rect& rect, int dpi);

class Win32FormWindow : public FormWindow {
  public:
    explicit Win32FormWindow(std::string title);
    ~Win32FormWindow() override;
    Win32FormWindow(const Win32FormWindow&) = delete;
    Win32FormWindow& operator=(const Win32FormWindow&) = delete;

    HWND Window() const { return window_; }
    // The window that carries the task bar button, with the application's title.
    HWND TaskBarButton() const { return taskBar_.Window(); }
    // The Win32 control of a row of the layout, by the control's name; nullptr for none.
    HWND Handle(const std::string& name) const;
    HFONT Font() const { return font_; }
    int Dpi() const { return dpi_; }

    // The form window (ui/FormWindow.h); its controls in Win32FormWindow.cpp.
    void Mirror(const Control& control) override;
    void PaintNow(const Control& control) override;
    void Bind(FlashFormControls& controls, Dispatch dispatch) override;
    void Unbind() override;
    // The busy guard (Win32BusyGuard.cpp): KeepAnswering handles what is waiting for the window
    // (paint and system messages), discards user input and refuses close requests.
    void BeginBusy() override;
    void EndBusy() override;
    bool Busy() const override { return busy_; }
    void KeepAnswering() override;
    int Refusals() const override { return refusals_; }
    bool RefusalShown() const override { return refusalBox_.Open(); }
    // The loop and the window procedures (Win32WindowProcedures.cpp).
    void ShowAndRun() override;
    void Quit(int exitCode) override;
    void Close() override;

    void SetHourglass(bool on);
    bool Hourglass() const { return hourglass_; }

  private:
    static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK GroupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static Win32FormWindow* Of(HWND window);
    LRESULT HandleForm(UINT message, WPARAM wParam, LPARAM lParam);
    void Command(HWND control, WORD code);
    bool SetCursorShape();

    void Build();
    void Layout(int dpi, const RECT* suggested);
    void FitComboBoxHeight(HWND combo, int height);
    void RefuseClose();
    void ShowProgress(HWND bar);

    std::string title_;
    TaskBarWindow taskBar_{title_};
    HWND window_ = nullptr;
    std::map<std::string, HWND> handles_;
    HFONT font_ = nullptr;
    int dpi_ = 96;
    WNDPROC groupBoxProc_ = nullptr;

    FlashFormControls* controls_ = nullptr;
    Dispatch dispatch_;
    bool mirroring_ = false;  // our own changes raise no user events

    bool busy_ = false;
    bool answering_ = false;  // inside KeepAnswering
    bool hourglass_ = false;
    bool quitPending_ = false;  // a quit message arrived while busy: posted again afterwards
    int quitCode_ = 0;
    int refusals_ = 0;
    SideBox refusalBox_;
    int shownFill_ = -1;  // pixels of the progress bar last painted
};

}  // namespace fwpak::ui::win32
