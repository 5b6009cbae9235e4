// The Win32 window's controls: made from the layout table, placed at the window's dots per
// inch, and the form controls' state copied into them.
#include "ui/win32/Win32FormWindow.h"

#include <algorithm>
#include <vector>

#include "ui/win32/Win32FormParts.h"

namespace fwpak::ui::win32 {

namespace {

const char* const kFormClass = "FwpakFlashForm";
const char* const kPanelClass = "FwpakPanel";
constexpr int kDropDownItems = 8;  // entries the drop-down list shows at once

int Scale(int value, int dpi) {
    return MulDiv(value, dpi, 96);
}

// The window's dots per inch: the monitor's where the system tells it, else the system's.
int DpiOf(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr && window != nullptr) {
        const UINT dpi = getDpiForWindow(window);
        if (dpi != 0) return static_cast<int>(dpi);
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The outer size of a window whose client area is `client`, at `dpi`.
SIZE OuterSize(SIZE client, DWORD style, DWORD exStyle, int dpi) {
    RECT rect{0, 0, client.cx, client.cy};
    using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = reinterpret_cast<AdjustForDpiFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("user32.dll"), "AdjustWindowRectExForDpi")));
    if (adjustForDpi != nullptr) {
        adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi));
    } else {
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    }
    return {rect.right - rect.left, rect.bottom - rect.top};
}

void SetText(HWND window, const std::string& text) {
    if (TextOf(window) != text) SetWindowTextA(window, text.c_str());
}

// Buttons and group boxes take '&' as a mnemonic marker; the program's captions are shown as
// they are.
std::string LiteralCaption(const std::string& text) {
    std::string literal;
    for (char c : text) {
        literal += c;
        if (c == '&') literal += '&';
    }
    return literal;
}

std::vector<std::string> ListItems(HWND list, UINT countMessage, UINT lengthMessage,
                                   UINT textMessage) {
    std::vector<std::string> items;
    const auto count = SendMessageA(list, countMessage, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto length = SendMessageA(list, lengthMessage, static_cast<WPARAM>(i), 0);
        std::string text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
        SendMessageA(list, textMessage, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
        items.push_back(std::move(text));
    }
    return items;
}

void MirrorComboBox(const ui::ComboBox& control, HWND combo) {
    if (ListItems(combo, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT) != control.Items()) {
        SendMessageA(combo, CB_RESETCONTENT, 0, 0);
        for (const auto& item : control.Items()) {
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        }
    }
    if (SendMessageA(combo, CB_GETCURSEL, 0, 0) != control.ItemIndex()) {
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(control.ItemIndex()), 0);
    }
    // The edit field shows the chosen entry, or what was typed.
    SetText(combo, control.Text());
}

void MirrorFileList(const ui::FileListBox& control, HWND list) {
    if (ListItems(list, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT) != control.Items()) {
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        for (const auto& item : control.Items()) {
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        }
    }
    if (SendMessageA(list, LB_GETCURSEL, 0, 0) != control.ItemIndex()) {
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(control.ItemIndex()), 0);
    }
}

void MirrorProgressBar(const ui::ProgressBar& control, HWND bar) {
    // An empty range would show nothing sensible.
    const int max = std::max(control.Max(), control.Min() + 1);
    const auto range = SendMessageA(bar, PBM_GETRANGE, FALSE, 0);
    const auto low = static_cast<int>(SendMessageA(bar, PBM_GETRANGE, TRUE, 0));
    if (low != control.Min() || range != max) SendMessageA(bar, PBM_SETRANGE32, control.Min(), max);
    if (SendMessageA(bar, PBM_GETPOS, 0, 0) != control.Position()) {
        SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(control.Position()), 0);
    }
}

struct ControlClass {
    const char* className;
    DWORD style;
    DWORD exStyle;
};

ControlClass ClassOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::Form:
            return {kFormClass, 0, 0};
        case ControlKind::Panel:
            return {kPanelClass, WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT};
        case ControlKind::Label:
            return {"STATIC", SS_LEFT | SS_NOPREFIX, 0};
        case ControlKind::ComboBox:
            // A drop-down list with an edit field: typed text is possible. Its entries are drawn
            // here, so that they keep the table's item height whatever the font.
            return {"COMBOBOX",
                    CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS |
                        WS_VSCROLL | WS_TABSTOP,
                    0};
        case ControlKind::FileListBox:
            return {"LISTBOX",
                    LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0};
        case ControlKind::GroupBox:
            return {"BUTTON", BS_GROUPBOX, WS_EX_CONTROLPARENT};
        case ControlKind::ProgressBar:
            return {PROGRESS_CLASSA, PBS_SMOOTH, 0};
        case ControlKind::Button:
            return {"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
    }
    return {"STATIC", 0, 0};
}

constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

void RegisterClasses() {
    static bool registered = false;
    if (registered) return;
    INITCOMMONCONTROLSEX common{sizeof(INITCOMMONCONTROLSEX),
                                ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&common);

    WNDCLASSEXA form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = DefWindowProcA;  // replaced per window once it is made
    form.hInstance = GetModuleHandleA(nullptr);
    form.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.hIcon = LoadIconA(form.hInstance, MAKEINTRESOURCEA(1));
    form.lpszClassName = kFormClass;
    RegisterClassExA(&form);

    WNDCLASSEXA panel = form;
    panel.hIcon = nullptr;
    panel.lpszClassName = kPanelClass;
    RegisterClassExA(&panel);
    registered = true;
}

}  // namespace

std::string TextOf(HWND window) {
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text;
}

RECT ScaledRect(const Rect& rect, int dpi) {
    const int left = Scale(rect.left, dpi);
    const int top = Scale(rect.top, dpi);
    return {left, top, left + Scale(rect.width, dpi), top + Scale(rect.height, dpi)};
}

Win32FormWindow::Win32FormWindow(std::string title) : title_(std::move(title)) {
    Build();
}

Win32FormWindow::~Win32FormWindow() {
    Unbind();
    refusalBox_.Close();
    if (window_ != nullptr && IsWindow(window_)) {
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    if (font_ != nullptr) DeleteObject(font_);
}

void Win32FormWindow::Build() {
    RegisterClasses();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    const auto& layout = FlashFormLayout();

    // Owned by the task bar window, which carries the program's button.
    window_ = CreateWindowExA(0, kFormClass, "", kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                              taskBar_.Window(), nullptr, instance, nullptr);
    taskBar_.SetForm(window_);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FormProc));
    handles_[layout.front().name] = window_;

    // Children in tab order within each parent: the dialog manager walks siblings in the
    // order they were made. Parents come before their children in the table.
    std::vector<const ControlPlacement*> order;
    for (const ControlPlacement& placement : layout) {
        if (placement.parent != nullptr) order.push_back(&placement);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const ControlPlacement* a, const ControlPlacement* b) {
                         return a->tabOrder < b->tabOrder;
                     });
    std::vector<const ControlPlacement*> made;
    while (made.size() < order.size()) {
        for (const ControlPlacement* placement : order) {
            if (std::find(made.begin(), made.end(), placement) != made.end()) continue;
            HWND parent = Handle(placement->parent);
            if (parent == nullptr) continue;  // its parent comes in a later pass
            const ControlClass kind = ClassOf(placement->kind);
            int id = 0;
            if (placement->kind == ControlKind::ComboBox) id = kComboBoxId;
            if (placement->kind == ControlKind::FileListBox) id = kFileListId;
            if (placement->kind == ControlKind::Button) id = kFlashButtonId;
            HWND control = CreateWindowExA(kind.exStyle, kind.className, placement->caption,
                                           WS_CHILD | WS_VISIBLE | kind.style, 0, 0, 0, 0, parent,
                                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                           instance, nullptr);
            handles_[placement->name] = control;
            made.push_back(placement);
            if (placement->kind == ControlKind::Panel) {
                SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PanelProc));
            } else if (placement->kind == ControlKind::GroupBox) {
                groupBoxProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
                    control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GroupProc)));
            }
        }
    }
    Layout(DpiOf(window_), nullptr);
}

// Places every control at the table's rectangle scaled to `dpi`, with the table's font at that
// size, and sizes the window to its contents.
void Win32FormWindow::Layout(int dpi, const RECT* suggested) {
    dpi_ = dpi;
    const auto& layout = FlashFormLayout();

    HFONT old = font_;
    font_ = CreateFontA(-Scale(kFormFontPixels, dpi), 0, 0, 0, kFormFontBold ? FW_BOLD : FW_NORMAL,
                        FALSE, FALSE, FALSE, CHINESEBIG5_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        kFormFontName);

    RECT contents{0, 0, 0, 0};
    for (const ControlPlacement& placement : layout) {
        if (placement.parent == nullptr) continue;
        HWND control = Handle(placement.name);
        const RECT rect = ScaledRect(placement.rect, dpi);
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        if (placement.kind == ControlKind::ComboBox) {
            // The height given to a drop-down list is that of its open list; its closed height
            // follows from its selection field, set below to the table's height.
            const int itemHeight = Scale(kItemHeight, dpi);
            MoveWindow(control, rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top + itemHeight * kDropDownItems, FALSE);
            SendMessageA(control, CB_SETITEMHEIGHT, 0, itemHeight);
            FitComboBoxHeight(control, rect.bottom - rect.top);
        } else {
            MoveWindow(control, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       FALSE);
        }
        if (placement.kind == ControlKind::FileListBox) {
            SendMessageA(control, LB_SETITEMHEIGHT, 0, Scale(kItemHeight, dpi));
        }
        if (std::string(placement.parent) == layout.front().name) {
            contents.right = std::max(contents.right, rect.right);
            contents.bottom = std::max(contents.bottom, rect.bottom);
        }
    }
    SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (old != nullptr) DeleteObject(old);

    // The window sizes itself to its contents, at the table's place on the screen.
    const SIZE outer = OuterSize({contents.right, contents.bottom}, kFormStyle, 0, dpi);
    const Rect& place = layout.front().rect;
    const int left = suggested != nullptr ? suggested->left : Scale(place.left, dpi);
    const int top = suggested != nullptr ? suggested->top : Scale(place.top, dpi);
    SetWindowPos(window_, nullptr, left, top, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window_, nullptr, TRUE);
}

void Win32FormWindow::FitComboBoxHeight(HWND combo, int height) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        RECT shown;
        GetWindowRect(combo, &shown);
        const int difference = height - (shown.bottom - shown.top);
        if (difference == 0) return;
        const auto field = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0));
        if (field + difference <= 0) return;
        SendMessageA(combo, CB_SETITEMHEIGHT, WPARAM(-1), field + difference);
    }
}

HWND Win32FormWindow::Handle(const std::string& name) const {
    const auto found = handles_.find(name);
    return found == handles_.end() ? nullptr : found->second;
}

void Win32FormWindow::Mirror(const Control& control) {
    HWND handle = Handle(control.Name());
    if (handle == nullptr) return;
    mirroring_ = true;
    if (handle == window_) {
        // The message loop shows the window; start-up may change its caption before.
        SetText(window_, control.Caption());
        mirroring_ = false;
        return;
    }
    if ((IsWindowEnabled(handle) != FALSE) != control.Enabled()) {
        EnableWindow(handle, control.Enabled());
    }
    const bool shown = (GetWindowLongA(handle, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != control.Visible()) ShowWindow(handle, control.Visible() ? SW_SHOWNA : SW_HIDE);
    switch (control.Kind()) {
        case ControlKind::Label:
            SetText(handle, control.Caption());
            break;
        case ControlKind::GroupBox:
        case ControlKind::Button:
            SetText(handle, LiteralCaption(control.Caption()));
            break;
        case ControlKind::ComboBox:
            MirrorComboBox(static_cast<const ui::ComboBox&>(control), handle);
            break;
        case ControlKind::FileListBox:
            MirrorFileList(static_cast<const ui::FileListBox&>(control), handle);
            break;
        case ControlKind::ProgressBar:
            MirrorProgressBar(static_cast<const ui::ProgressBar&>(control), handle);
            ShowProgress(handle);
            break;
        default:
            break;
    }
    mirroring_ = false;
    KeepAnswering();
}

// The bar is painted at once whenever what it shows changes. A build steps it once per KB of the
// program file while it moves only a few hundred pixels: steps that change no pixel are not
// painted.
void Win32FormWindow::ShowProgress(HWND bar) {
    const auto position = SendMessageA(bar, PBM_GETPOS, 0, 0);
    const auto low = SendMessageA(bar, PBM_GETRANGE, TRUE, 0);
    const auto high = SendMessageA(bar, PBM_GETRANGE, FALSE, 0);
    RECT client;
    GetClientRect(bar, &client);
    const long long span = static_cast<long long>(high) - low;
    const int fill =
        span > 0 ? static_cast<int>((static_cast<long long>(position) - low) * client.right / span)
                 : 0;
    if (fill == shownFill_ || !IsWindowVisible(bar)) return;
    shownFill_ = fill;
    RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void Win32FormWindow::PaintNow(const Control& control) {
    Mirror(control);
    HWND handle = Handle(control.Name());
    if (handle == nullptr || !IsWindowVisible(handle)) return;
    // Through the parent, so that a shorter caption leaves no trace of the longer one (a group
    // box paints no background of its own behind its caption).
    HWND parent = GetParent(handle);
    if (parent != nullptr && handle != window_) {
        RECT area;
        GetWindowRect(handle, &area);
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&area), 2);
        RedrawWindow(parent, &area, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    } else {
        RedrawWindow(handle, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    KeepAnswering();
}

void Win32FormWindow::Bind(FlashFormControls& controls, Dispatch dispatch) {
    controls_ = &controls;
    dispatch_ = std::move(dispatch);
}

void Win32FormWindow::Unbind() {
    controls_ = nullptr;
    dispatch_ = nullptr;
}

}  // namespace fwpak::ui::win32
