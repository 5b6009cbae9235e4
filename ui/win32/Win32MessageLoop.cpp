#include "ui/win32/Win32MessageLoop.h"

#include <exception>

namespace fwpak::ui::win32 {

void Win32MessageLoop::Run(FlashFormControls& controls, Application& application) {
    if (application.QuitRequested() || controls.Closed) return;
    Win32FormWindow& window = backend_.Form();

    window.Bind(controls, [&](const std::function<void()>& event) {
        // No handler runs inside another (the window drops such commands before they get here).
        if (window.Busy()) return;
        window.BeginBusy();
        try {
            event();
        } catch (const std::exception& error) {
            // The handler never reached its end, where it would have reset the cursor.
            backend_.SetCursor(Cursor::Default);
            application.ShowException(error.what());
        }
        window.EndBusy();
        if (application.QuitRequested()) {
            window.Quit(application.ExitCode());
        } else if (controls.Closed) {
            DestroyWindow(window.Window());
        }
    });
    for (const Control* control : controls.All()) window.Mirror(*control);

    HWND form = window.Window();
    ShowWindow(form, SW_SHOWNORMAL);
    UpdateWindow(form);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // Tab and the arrow keys move between the controls as in a dialog.
        if (IsWindow(form) && IsDialogMessageA(form, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    window.Unbind();
}

}  // namespace fwpak::ui::win32
