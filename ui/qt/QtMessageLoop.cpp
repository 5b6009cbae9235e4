// The Qt window's message loop: binds the window to the controls and runs QApplication.
#include "ui/qt/QtMessageLoop.h"

#include <QApplication>
#include <QSessionManager>
#include <exception>

namespace fwpak::ui::qt {

void QtMessageLoop::Run(FlashFormControls& controls, Application& application) {
    QtFormWindow& window = backend_.Form();

    // While a handler runs, the desktop may not end the session (log-off, shut-down).
    const QMetaObject::Connection sessionEnd = QObject::connect(
        qApp, &QGuiApplication::commitDataRequest, [&window](QSessionManager& manager) {
            if (window.MaySessionEnd()) return;
            manager.allowsInteraction();
            manager.cancel();
        });

    window.Bind(controls, [&](const std::function<void()>& event) {
        // A command that arrives while a handler runs (an accessibility tool's press, a signal
        // sent by another part of the desktop) starts no handler inside it: it is dropped, and
        // the lists show again what their controls hold.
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
            backend_.SetCursor(Cursor::Default);
            application.ShowException(error.what());
        }
        window.EndBusy();
        if (application.QuitRequested()) {
            QCoreApplication::exit(application.ExitCode());
        } else if (controls.Closed) {
            window.Window().close();
        }
    });
    for (const Control* control : controls.All()) window.Mirror(*control);

    if (!controls.Closed) {
        window.Window().show();
        QApplication::exec();
    }
    window.Unbind();
    QObject::disconnect(sessionEnd);
}

}  // namespace fwpak::ui::qt
