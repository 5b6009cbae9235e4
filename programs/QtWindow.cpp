// The window programs on the desktop: a Qt application around the program.
#include <QApplication>

#include "app/Texts.h"
#include "programs/WindowFrontEnd.h"
#include "programs/WindowWiring.h"
#include "ui/qt/QtBackend.h"

namespace fwpak::programs {

int RunWindowProgram(int argc, char** argv, platform::Platform& platform,
                     drive::Transport& transport, app::Edition edition) {
    // The program reads no command line: Qt sees only the program's name.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication qtApplication(qtArgc, argv);
    ui::qt::QtBackend backend(app::ApplicationTitle);
    return RunInWindow(backend, backend.Form(), platform, transport, edition);
}

}  // namespace fwpak::programs
