#include "ui/qt/QtMessageLoop.h"

#include <QApplication>
#include <exception>

#include "app/Main.h"

namespace fwpak::ui::qt {

void QtMessageLoop::Run(app::TFlashForm& form) {
    QtFormWindow& window = backend_.Form();
    ui::Application& application = form.Application();
    ui::FlashFormControls& controls = form.Controls;

    window.Bind(controls, [&](const std::function<void()>& event) {
        try {
            event();
        } catch (const std::exception& error) {
            // The handler never reached its end, where it would have reset the cursor.
            backend_.SetCursor(Cursor::Default);
            application.ShowException(error.what());
        }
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
}

}  // namespace fwpak::ui::qt
