#include "ui/win32/SideBox.h"

namespace fwpak::ui::win32 {

namespace {
// The box of the thread that runs one (a thread shows at most one box).
thread_local SideBox* tWatched = nullptr;
thread_local HHOOK tHook = nullptr;

void Dismiss(HWND box) {
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}
}  // namespace

bool SideBox::Show(const std::string& text, const std::string& title, UINT style) {
    if (open_) return false;
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard lock(mutex_);
        box_ = nullptr;
        closing_ = false;
    }
    open_ = true;
    thread_ = std::thread(&SideBox::Run, this, text, title, style);
    return true;
}

void SideBox::Close() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        if (box_ != nullptr) Dismiss(box_);
    }
    if (thread_.joinable()) thread_.join();
}

void SideBox::Run(std::string text, std::string title, UINT style) {
    // The hook learns the box's window as it is activated, so that Close can reach it.
    tWatched = this;
    tHook = SetWindowsHookExA(WH_CBT, &SideBox::Watch, nullptr, GetCurrentThreadId());
    MessageBoxA(nullptr, text.c_str(), title.c_str(), style | MB_SETFOREGROUND | MB_TOPMOST);
    if (tHook != nullptr) UnhookWindowsHookEx(tHook);
    {
        std::lock_guard lock(mutex_);
        box_ = nullptr;
    }
    open_ = false;
}

LRESULT CALLBACK SideBox::Watch(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && tWatched != nullptr) {
        SideBox& self = *tWatched;
        const auto box = reinterpret_cast<HWND>(wParam);
        std::lock_guard lock(self.mutex_);
        if (self.box_ == nullptr) {
            self.box_ = box;
            if (self.closing_) Dismiss(box);
        }
    }
    return CallNextHookEx(tHook, code, wParam, lParam);
}

}  // namespace fwpak::ui::win32
