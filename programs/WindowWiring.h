// How every window program runs the program in its window, whatever the front-end: the window
// keeps answering while a drive command is out and while the program waits for the drive.
#pragma once

#include "app/EntryPoint.h"
#include "ui/FormWindow.h"

namespace fwpak::programs {

// Runs the program in `window` (made by `backend`) with the embedded package region, through the
// front-end's message loop (ui/FormWindowLoop.h). Returns the process's exit code.
int RunInWindow(ui::Backend& backend, ui::FormWindow& window, platform::Platform& platform,
                drive::Transport& transport, app::Edition edition);

}  // namespace fwpak::programs
