// The window programs on the desktop: a Qt application around the program.
#include <QApplication>

#include "app/Texts.h"
#include "drive/AnsweringTransport.h"
#include "package/EmbeddedRegion.h"
#include "platform/AnsweringPlatform.h"
#include "programs/WindowFrontEnd.h"
#include "ui/qt/QtBackend.h"
#include "ui/qt/QtMessageLoop.h"

namespace fwpak::programs {

int RunWindowProgram(int argc, char** argv, platform::Platform& platform,
                     drive::Transport& transport, app::Edition edition) {
    // The program reads no command line: Qt sees only the program's name.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication qtApplication(qtArgc, argv);
    ui::qt::QtBackend backend(app::ApplicationTitle);
    ui::qt::QtMessageLoop loop(backend);
    // While a drive command is out (a burn takes minutes) and while the program waits for the
    // drive to become ready, the window goes on answering.
    const auto keepAnswering = [&backend] { backend.Form().KeepAnswering(); };
    drive::AnsweringTransport answering(transport, keepAnswering);
    platform::AnsweringPlatform answeringPlatform(platform, keepAnswering);
    return app::RunProgram(
        {backend, answeringPlatform, answering, edition, package::EmbeddedRegion()}, loop);
}

}  // namespace fwpak::programs
