// Holding off the signals that end a process at a person's or the system's request: SIGINT
// (Ctrl-C), SIGTERM, SIGHUP (the terminal closed) and SIGQUIT (Ctrl-\). While held, each only
// sets a flag; one the process ignores stays ignored.
#pragma once

namespace fwpak::platform::linuxos {

// Installs the flag-setting handlers (the first hold of nested ones) and clears the flag.
void HoldTerminationSignals();
// Puts back the handlers that were there before the first hold (the last release).
void ReleaseTerminationSignals();
// Whether one of the signals arrived since the first hold.
bool TerminationSignalArrived();

}  // namespace fwpak::platform::linuxos
