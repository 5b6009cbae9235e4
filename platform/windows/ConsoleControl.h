// Holding off Ctrl-C and Ctrl-Break of a console: while held, the console's control handler
// only notes the request. Closing the console, logging off and shutting down are left to the
// system, which ends the process shortly after whatever a handler answers.
#pragma once

namespace fwpak::platform::windows {

// Installs the noting handler (the first of nested holds) and clears the note.
void HoldConsoleControl();
// Removes the handler (the last release).
void ReleaseConsoleControl();
// Whether Ctrl-C or Ctrl-Break came since the first hold.
bool ConsoleControlArrived();

}  // namespace fwpak::platform::windows
