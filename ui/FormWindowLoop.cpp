/*
 * Runs the user's events one at a time under the busy guard, and acts on a quit or close request
 * only after the handler has returned.
 */
#include "ui/FormWindowLoop.h"

#include <exception>

namespace fwpak::ui {

void DispatchUserEvent(FormWindow& window, Backend& backend, Application& application,
                       FlashFormControls& controls, const std::function<void()>& event) {
    if (window.Busy()) {
        window.Mirror(controls.ComboBox);
        window.Mirror(controls.FileListBox1);
        return;
    }
    window.BeginBusy();
    try {
        event();
    } catch (const std::exception& error) {
        // The handler never reached its end, where it would have reset the cursor.
        backend.SetCursor(Cursor::Default);
        application.ShowException(error.what());
    }
    // The guard ends first because a busy window refuses to close. A quit request goes before a
    // closed form, so its exit code is passed on.
    window.EndBusy();
    if (application.QuitRequested()) {
        window.Quit(application.ExitCode());
    } else if (controls.Closed) {
        window.Close();
    }
}

void FormWindowLoop::Run(FlashFormControls& controls, Application& application) {
    if (application.QuitRequested() || controls.Closed) return;
    // The binding holds references to the controls and the application, so both must live until
    // Unbind.
    window_.Bind(controls, [this, &controls, &application](const std::function<void()>& event) {
        DispatchUserEvent(window_, backend_, application, controls, event);
    });
    for (const Control* control : controls.All()) window_.Mirror(*control);
    window_.ShowAndRun();
    window_.Unbind();
}

}  // namespace fwpak::ui
