// What a window front-end offers the programs: run the whole program in its window.
#pragma once

#include "app/EntryPoint.h"

namespace fwpak::programs {

// Creates the front-end's backend (and whatever the front-end needs first), then runs the
// program through app::RunProgram. Returns the process's exit code.
int RunWindowProgram(int argc, char** argv, platform::Platform& platform,
                     drive::Transport& transport, app::Edition edition);

}  // namespace fwpak::programs
