#include "ui/win32/TaskBarWindow.h"

namespace fwpak::ui::win32 {

namespace {

const char* const kTaskBarClass = "FwpakApplication";
// Posted to itself when it is activated: the form (or the box it has open) takes over.
constexpr UINT kActivateForm = WM_APP + 1;

void RegisterTaskBarClass(WNDPROC proc) {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXA taskBar{};
    taskBar.cbSize = sizeof(taskBar);
    taskBar.lpfnWndProc = proc;
    taskBar.hInstance = GetModuleHandleA(nullptr);
    taskBar.hIcon = LoadIconA(taskBar.hInstance, MAKEINTRESOURCEA(1));
    taskBar.lpszClassName = kTaskBarClass;
    RegisterClassExA(&taskBar);
    registered = true;
}

}  // namespace

TaskBarWindow::TaskBarWindow(const std::string& title) {
    RegisterTaskBarClass(&Proc);
    // A pop-up without frame or size; WS_EX_APPWINDOW gives it the button, the window menu's
    // items (minimise, close) come with its style.
    window_ = CreateWindowExA(WS_EX_APPWINDOW, kTaskBarClass, title.c_str(),
                              WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TaskBarWindow::~TaskBarWindow() {
    if (window_ != nullptr && IsWindow(window_)) {
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

void TaskBarWindow::Show(bool shown) {
    if (shown && !IsWindowVisible(window_)) ShowWindow(window_, SW_SHOWNA);
    if (!shown && IsWindowVisible(window_)) ShowWindow(window_, SW_HIDE);
}

// The system hides the windows an owner owns when it is minimised and shows them again when it
// is restored; where it does not (every owned window, not only pop-ups), this window does.
void TaskBarWindow::Minimise() {
    ShowWindow(window_, SW_MINIMIZE);
    if (form_ != nullptr && IsWindowVisible(form_)) {
        formHidden_ = true;
        ShowWindow(form_, SW_HIDE);
    }
}

LRESULT CALLBACK TaskBarWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TaskBarWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT TaskBarWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && form_ != nullptr) {
                PostMessageA(window_, kActivateForm, 0, 0);
            }
            break;
        case kActivateForm:
            // The form, or the box it has open (a confirmation, a refusal).
            if (form_ != nullptr && IsWindowVisible(form_) && !IsIconic(window_)) {
                SetActiveWindow(GetLastActivePopup(form_));
            }
            return 0;
        case WM_SIZE:
            if (wParam == SIZE_RESTORED && formHidden_ && form_ != nullptr) {
                formHidden_ = false;
                ShowWindow(form_, SW_SHOW);
            }
            break;
        case WM_CLOSE:
            // The button's "Close window": the form decides (it refuses while a flash runs).
            if (form_ != nullptr) PostMessageA(form_, WM_CLOSE, 0, 0);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace fwpak::ui::win32
