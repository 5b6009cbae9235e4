// The Win32 window's busy guard: while a handler runs, the window answers the window system,
// drops the user's input and refuses to close (ui/BusyEventPolicy.h); and the hourglass.
#include <algorithm>
#include <string>

#include "ui/BusyEventPolicy.h"
#include "ui/win32/Win32BusyEvents.h"
#include "ui/win32/Win32FormWindow.h"

namespace fwpak::ui::win32 {

namespace {

// The desktop shows this as the reason why the session cannot end yet (Vista and later).
void BlockShutdown(HWND window, bool block) {
    using CreateFn = BOOL(WINAPI*)(HWND, LPCWSTR);
    using DestroyFn = BOOL(WINAPI*)(HWND);
    HMODULE user32 = GetModuleHandleA("user32.dll");
    static const auto create = reinterpret_cast<CreateFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "ShutdownBlockReasonCreate")));
    static const auto destroy = reinterpret_cast<DestroyFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "ShutdownBlockReasonDestroy")));
    if (block && create != nullptr) {
        const int length = MultiByteToWideChar(CP_ACP, 0, BusyRefusalText, -1, nullptr, 0);
        std::wstring reason(static_cast<std::size_t>(std::max(length, 1)), L'\0');
        MultiByteToWideChar(CP_ACP, 0, BusyRefusalText, -1, reason.data(), length);
        create(window, reason.c_str());
    } else if (!block && destroy != nullptr) {
        destroy(window);
    }
}

}  // namespace

void Win32FormWindow::BeginBusy() {
    busy_ = true;
    BlockShutdown(window_, true);
    // Clicks and keys typed before the handler began are not delivered after it.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
    }
}

void Win32FormWindow::EndBusy() {
    // The restart ends the busy state before the handler does (Win32RestartPlatform).
    if (!busy_) return;
    KeepAnswering();
    // Input that arrived during the last step is dropped too.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
    }
    busy_ = false;
    BlockShutdown(window_, false);
    // The refusal is moot now: the window may be closed.
    refusalBox_.Close();
    if (quitPending_) {
        quitPending_ = false;
        PostQuitMessage(quitCode_);
    }
}

void Win32FormWindow::KeepAnswering() {
    // A message it dispatches may change a control (a command dropped by the dispatch policy
    // shows the lists again): that answers nothing more until this call returns.
    if (!busy_ || answering_) return;
    answering_ = true;
    MSG message;
    // User input: dropped, except that a close gesture is answered with the refusal.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
        if (WhileBusy(ClassifyWhileBusy(message.message, message.wParam)) == BusyResponse::Refuse) {
            RefuseClose();
        }
    }
    // Paint, sent and posted messages. A bounded number per call: a control that never
    // validates its area must not keep the handler here.
    for (int handled = 0; handled < 200; ++handled) {
        if (!PeekMessageA(&message, nullptr, 0, 0,
                          PM_REMOVE | PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE)) {
            break;
        }
        if (message.message == WM_QUIT) {
            quitPending_ = true;
            quitCode_ = static_cast<int>(message.wParam);
            continue;
        }
        switch (WhileBusy(ClassifyWhileBusy(message.message, message.wParam))) {
            case BusyResponse::Process:
                DispatchMessageA(&message);
                break;
            case BusyResponse::Refuse:
                RefuseClose();
                break;
            case BusyResponse::Discard:
                break;
        }
    }
    answering_ = false;
}

void Win32FormWindow::RefuseClose() {
    ++refusals_;
    refusalBox_.Show(BusyRefusalText, title_, MB_OK | MB_ICONWARNING);
}

void Win32FormWindow::SetHourglass(bool on) {
    hourglass_ = on;
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(on ? IDC_WAIT : IDC_ARROW)));
}

bool Win32FormWindow::SetCursorShape() {
    if (!hourglass_) return false;
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
    return true;
}

}  // namespace fwpak::ui::win32
