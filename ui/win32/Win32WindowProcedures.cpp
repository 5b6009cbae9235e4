// What reaches the Win32 window: its window procedures, the commands its controls send, and
// the message loop that shows it.
#include <algorithm>
#include <string>

#include "ui/BusyEventPolicy.h"
#include "ui/win32/Win32BusyEvents.h"
#include "ui/win32/Win32FormParts.h"
#include "ui/win32/Win32FormWindow.h"

namespace fwpak::ui::win32 {

namespace {

// One entry of the drop-down list, in the list's font and the system's selection colours.
void DrawEntry(const DRAWITEMSTRUCT& item) {
    if (item.itemID == static_cast<UINT>(-1)) return;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    HDC dc = item.hDC;
    FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const auto length = SendMessageA(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
    std::string text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
    SendMessageA(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT area = item.rcItem;
    area.left += 2;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &area,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &item.rcItem);
}

}  // namespace

Win32FormWindow* Win32FormWindow::Of(HWND window) {
    HWND root = GetAncestor(window, GA_ROOT);
    return reinterpret_cast<Win32FormWindow*>(GetWindowLongPtrA(root, GWLP_USERDATA));
}

LRESULT CALLBACK Win32FormWindow::FormProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    Win32FormWindow* self = Of(window);
    if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    return self->HandleForm(message, wParam, lParam);
}

LRESULT Win32FormWindow::HandleForm(UINT message, WPARAM wParam, LPARAM lParam) {
    if (busy_) {
        const BusyEvent event = ClassifyWhileBusy(message, wParam);
        if ((event == BusyEvent::CloseRequest || event == BusyEvent::SessionEnd) &&
            WhileBusy(event) == BusyResponse::Refuse) {
            if (event == BusyEvent::CloseRequest) RefuseClose();
            return 0;  // for the session's end: no, not now
        }
    }
    switch (message) {
        case WM_COMMAND:
            Command(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
            return 0;
        case WM_SETCURSOR:
            if (SetCursorShape()) return TRUE;
            break;
        case WM_SHOWWINDOW:
            // Hidden with the application's minimising, the button stays.
            if (lParam == 0 && !taskBar_.Minimised()) taskBar_.Show(wParam != FALSE);
            break;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_MINIMIZE) {
                taskBar_.Minimise();
                return 0;
            }
            break;
        case WM_DPICHANGED:
            Layout(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_CLOSE:
            DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

// The panel passes its controls' notifications to the window and paints its raised edge.
LRESULT CALLBACK Win32FormWindow::PanelProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    Win32FormWindow* self = Of(window);
    switch (message) {
        case WM_COMMAND:
            if (self != nullptr) return self->HandleForm(message, wParam, lParam);
            break;
        case WM_SETCURSOR:
            if (self != nullptr && self->SetCursorShape()) return TRUE;
            break;
        case WM_MEASUREITEM:
            // Asked while the drop-down list is made; the layout sets the height it keeps.
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kItemHeight;
            return TRUE;
        case WM_DRAWITEM:
            DrawEntry(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT client;
            GetClientRect(window, &client);
            DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
            EndPaint(window, &paint);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The group box passes its button's notifications to the window.
LRESULT CALLBACK Win32FormWindow::GroupProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    Win32FormWindow* self = Of(window);
    if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_COMMAND) return self->HandleForm(message, wParam, lParam);
    if (message == WM_SETCURSOR && self->SetCursorShape()) return TRUE;
    return CallWindowProcA(self->groupBoxProc_, window, message, wParam, lParam);
}

void Win32FormWindow::Command(HWND control, WORD code) {
    if (mirroring_ || controls_ == nullptr || !dispatch_) return;
    FlashFormControls& controls = *controls_;
    // While a handler runs, every command goes to the dispatch policy, which starts no handler
    // inside it, whatever sent it: a click, a BM_CLICK or WM_COMMAND sent or posted by another
    // program, an accelerator (ui/FormWindowLoop.h).
    if (busy_) {
        dispatch_([] {});
        return;
    }
    if (control == nullptr) return;
    const int id = GetDlgCtrlID(control);
    if (id == kComboBoxId && code == CBN_SELCHANGE) {
        const auto index = static_cast<int>(SendMessageA(control, CB_GETCURSEL, 0, 0));
        dispatch_([&controls, index] { controls.ComboBox.UserSelect(index); });
    } else if (id == kComboBoxId && code == CBN_EDITCHANGE) {
        const std::string typed = TextOf(control);
        dispatch_([&controls, typed] { controls.ComboBox.UserType(typed); });
    } else if (id == kFileListId && code == LBN_SELCHANGE) {
        const auto index = static_cast<int>(SendMessageA(control, LB_GETCURSEL, 0, 0));
        if (index < 0) return;  // deselecting does not unchoose the file
        dispatch_([&controls, index] { controls.FileListBox1.UserClick(index); });
    } else if (id == kFlashButtonId && code == BN_CLICKED) {
        dispatch_([&controls] { controls.FlashButton.UserClick(); });
    }
}

void Win32FormWindow::ShowAndRun() {
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // Tab and the arrow keys move between the controls as in a dialog.
        if (IsWindow(window_) && IsDialogMessageA(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void Win32FormWindow::Quit(int exitCode) {
    ShowWindow(window_, SW_HIDE);
    PostQuitMessage(exitCode);
}

void Win32FormWindow::Close() {
    DestroyWindow(window_);
}

}  // namespace fwpak::ui::win32
