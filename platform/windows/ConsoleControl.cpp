#include "platform/windows/ConsoleControl.h"

#include <windows.h>

#include <atomic>

namespace fwpak::platform::windows {

// A character device is a console only when it answers GetConsoleMode: NUL and serial ports
// are character devices too.
bool IsConsole(StandardStream stream) {
    const DWORD which = stream == StandardStream::Input    ? STD_INPUT_HANDLE
                        : stream == StandardStream::Output ? STD_OUTPUT_HANDLE
                                                           : STD_ERROR_HANDLE;
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    if (GetFileType(handle) != FILE_TYPE_CHAR) return false;
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// The console's control handler runs on a thread of its own: the note is atomic.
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
