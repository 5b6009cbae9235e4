// The console's control handler runs on a thread of its own: the note is atomic.
#include "platform/windows/ConsoleControl.h"

#include <windows.h>

#include <atomic>

namespace fwpak::platform::windows {

namespace {

std::atomic<bool> gArrived{false};
int gHolds = 0;

BOOL WINAPI NoteControl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
    gArrived = true;
    return TRUE;
}

}  // namespace

void HoldConsoleControl() {
    if (gHolds++ > 0) return;
    gArrived = false;
    SetConsoleCtrlHandler(NoteControl, TRUE);
}

void ReleaseConsoleControl() {
    if (gHolds == 0 || --gHolds > 0) return;
    SetConsoleCtrlHandler(NoteControl, FALSE);
}

bool ConsoleControlArrived() {
    return gHolds > 0 && gArrived;
}

}  // namespace fwpak::platform::windows
