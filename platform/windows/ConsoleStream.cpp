#include "platform/windows/ConsoleStream.h"

#include <windows.h>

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

}  // namespace fwpak::platform::windows
