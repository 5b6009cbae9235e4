// What a window front-end's main window offers the form layer and the window programs. The Qt
// window (ui/qt/QtFormWindow) and the Win32 window (ui/win32/Win32FormWindow) are its two
// adapters; FormWindowLoop runs the program in either, and one scenario suite
// (tests/window/) drives both.
#pragma once

#include <functional>

#include "ui/FlashFormLayout.h"

namespace fwpak::ui {

class FormWindow {
  public:
    virtual ~FormWindow() = default;

    // Copies the control's state into its widget; the window shows it when it next paints.
    virtual void Mirror(const Control& control) = 0;
    // Copies it and paints the widget at once: the window's loop does not run while the
    // program's handlers do.
    virtual void PaintNow(const Control& control) = 0;

    // Runs one user event; the dispatch policy (FormWindowLoop.h) decides what surrounds it.
    using Dispatch = std::function<void(const std::function<void()>& event)>;
    // Turns what the user does on the widgets into the controls' user events, until Unbind.
    // While busy, every command the window receives still reaches `dispatch`, which drops it.
    virtual void Bind(FlashFormControls& controls, Dispatch dispatch) = 0;
    virtual void Unbind() = 0;

    // The busy guard. Between BeginBusy and EndBusy one of the program's handlers runs (a flash
    // takes minutes). KeepAnswering then handles the window system's events (paints,
    // activation, its pings), drops every user input aimed at the window for good, and refuses
    // a close request or the session's end with a box that says why (BusyEventPolicy.h). The
    // handler reaches it through PaintNow and while a drive command is out.
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
    virtual bool Busy() const = 0;
    virtual void KeepAnswering() = 0;
    // How often a close request or the session's end was refused, and whether the box that
    // said so is up.
    virtual int Refusals() const = 0;
    virtual bool RefusalShown() const = 0;

    // Shows the window and runs the window system's loop until the window closes or Quit.
    virtual void ShowAndRun() = 0;
    // Ends the loop with this exit code once the current event is handled.
    virtual void Quit(int exitCode) = 0;
    // Closes the window, which ends the loop.
    virtual void Close() = 0;
};

}  // namespace fwpak::ui
