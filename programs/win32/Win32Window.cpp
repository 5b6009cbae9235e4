// The window programs on Windows: the program in its Win32 window.
#include "app/Texts.h"
#include "programs/WindowFrontEnd.h"
#include "programs/WindowWiring.h"
#include "ui/win32/Win32Backend.h"
#include "ui/win32/Win32RestartPlatform.h"

namespace fwpak::programs {

int RunWindowProgram(int, char**, platform::Platform& platform, drive::Transport& transport,
                     app::Edition edition) {
    ui::win32::Win32Backend backend(app::ApplicationTitle);
    ui::win32::Win32RestartPlatform restartPlatform(platform, backend.Form());
    return RunInWindow(backend, backend.Form(), restartPlatform, transport, edition);
}

}  // namespace fwpak::programs
