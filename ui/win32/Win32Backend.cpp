#include "ui/win32/Win32Backend.h"

namespace fwpak::ui::win32 {

UINT BoxStyle(Icon icon, Buttons buttons) {
    UINT style = buttons == Buttons::YesNo ? MB_YESNO : MB_OK;
    switch (icon) {
        case Icon::Warning:
            style |= MB_ICONWARNING;
            break;
        case Icon::Error:
            style |= MB_ICONERROR;
            break;
        case Icon::Question:
            style |= MB_ICONQUESTION;
            break;
        case Icon::None:
            break;
    }
    return style;
}

Win32Backend::Win32Backend(std::string messageTitle)
    : window_(messageTitle), messageTitle_(std::move(messageTitle)) {}

Win32Backend::~Win32Backend() {
    SetCursor(Cursor::Default);
}

void Win32Backend::Changed(const Control& control) {
    // The progress bar paints its steps at once by itself (a handler runs without the loop).
    window_.Mirror(control);
}

void Win32Backend::Repaint(const Control& control) {
    window_.PaintNow(control);
}

// The window asks every question as it is: what it asks makes no difference to the box.
Answer Win32Backend::MessageBox(const std::string& text, const std::string& title, Icon icon,
                                Buttons buttons, Question) {
    const int pressed =
        Show({text, title.empty() ? messageTitle_ : title, BoxStyle(icon, buttons), nullptr});
    if (buttons != Buttons::YesNo) return Answer::Ok;
    // Closing the box counts as No, like every answer but Yes.
    return pressed == IDYES ? Answer::Yes : Answer::No;
}

void Win32Backend::ShowMessage(const std::string& text) {
    Show({text, messageTitle_, MB_OK, nullptr});
}

void Win32Backend::SetCursor(Cursor cursor) {
    window_.SetHourglass(cursor == Cursor::Hourglass);
}

// Boxes of start-up stand on their own; later ones belong to the window, which they disable
// while they are up.
int Win32Backend::Show(const BoxRequest& request) {
    BoxRequest box = request;
    HWND window = window_.Window();
    box.owner = IsWindowVisible(window) ? window : nullptr;
    if (box.owner == nullptr) box.style |= MB_TASKMODAL;
    if (observer_) observer_(box);
    return MessageBoxA(box.owner, box.text.c_str(), box.title.c_str(), box.style);
}

}  // namespace fwpak::ui::win32
