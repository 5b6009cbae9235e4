// The process's console: whether a standard stream is one, and holding off its Ctrl-C and
// Ctrl-Break.
#pragma once

#include "platform/Platform.h"

namespace fwpak::platform::windows {

// Whether a standard stream of the process is a console (a terminal a person types into and
// reads), not a file, a pipe or the NUL device.
bool IsConsole(StandardStream stream);

// Holding off Ctrl-C and Ctrl-Break: while held, the console's control handler only notes the
// request. Closing the console, logging off and shutting down are left to the system, which
// ends the process shortly after whatever a handler answers.

// Installs the noting handler (the first of nested holds) and clears the note.
void HoldConsoleControl();
// Removes the handler (the last release).
void ReleaseConsoleControl();
// Whether Ctrl-C or Ctrl-Break came since the first hold.
bool ConsoleControlArrived();

}  // namespace fwpak::platform::windows
