#include "ui/win32/Win32BusyEvents.h"

namespace fwpak::ui::win32 {

namespace {

bool IsKeyboard(UINT message) {
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

bool IsMouse(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK) ||
           (message >= WM_NCXBUTTONDOWN && message <= WM_NCXBUTTONDBLCLK) ||
           message == WM_NCMOUSEHOVER || message == WM_NCMOUSELEAVE || message == WM_MOUSEHOVER ||
           message == WM_MOUSELEAVE || message == WM_INPUT || message == WM_CONTEXTMENU ||
           message == WM_APPCOMMAND;
}

}  // namespace

BusyEvent ClassifyWhileBusy(UINT message, WPARAM wParam) {
    switch (message) {
        case WM_PAINT:
        case WM_NCPAINT:
        case WM_ERASEBKGND:
        case WM_SYNCPAINT:
            return BusyEvent::Paint;
        case WM_CLOSE:
            return BusyEvent::CloseRequest;
        case WM_QUERYENDSESSION:
            return BusyEvent::SessionEnd;
        case WM_SYSCOMMAND:
            // The close item of the window menu or the task bar closes; every other command
            // (move, size, minimise, the menu itself) is the user's input.
            return (wParam & 0xFFF0) == SC_CLOSE ? BusyEvent::CloseRequest : BusyEvent::UserInput;
        case WM_NCLBUTTONDOWN:
            // A press on the title bar's close box asks to close, like Alt+F4.
            return wParam == HTCLOSE ? BusyEvent::CloseRequest : BusyEvent::UserInput;
        case WM_SYSKEYDOWN:
            return wParam == VK_F4 ? BusyEvent::CloseRequest : BusyEvent::UserInput;
        default:
            break;
    }
    if (IsKeyboard(message) || IsMouse(message)) return BusyEvent::UserInput;
    return BusyEvent::System;
}

}  // namespace fwpak::ui::win32
