// The window programs on Windows: the program in its Win32 window.
#include "app/EntryPoint.h"
#include "app/Texts.h"
#include "drive/AnsweringTransport.h"
#include "package/EmbeddedRegion.h"
#include "platform/AnsweringPlatform.h"
#include "programs/WindowFrontEnd.h"
#include "ui/win32/Win32Backend.h"
#include "ui/win32/Win32MessageLoop.h"
#include "ui/win32/Win32RestartPlatform.h"

namespace fwpak::programs {

int RunWindowProgram(int, char**, platform::Platform& platform, drive::Transport& transport,
                     app::Edition edition) {
    ui::win32::Win32Backend backend(app::ApplicationTitle);
    ui::win32::Win32MessageLoop loop(backend);
    // While a drive command is out (a burn takes minutes) and while the program waits for the
    // drive to become ready, the window goes on answering.
    const auto keepAnswering = [&backend] { backend.Form().KeepAnswering(); };
    drive::AnsweringTransport answering(transport, keepAnswering);
    ui::win32::Win32RestartPlatform restartPlatform(platform, backend.Form());
    platform::AnsweringPlatform answeringPlatform(restartPlatform, keepAnswering);
    return app::RunProgram(
        {backend, answeringPlatform, answering, edition, package::EmbeddedRegion()}, loop);
}

}  // namespace fwpak::programs
