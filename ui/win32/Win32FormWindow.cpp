#include "ui/win32/Win32FormWindow.h"

#include <algorithm>
#include <vector>

#include "ui/BusyGuard.h"
#include "ui/win32/Win32BusyEvents.h"

namespace fwpak::ui::win32 {

namespace {

const char* const kFormClass = "FwpakFlashForm";
const char* const kPanelClass = "FwpakPanel";
constexpr int kDropDownItems = 8;  // entries the drop-down list shows at once
constexpr int kItemHeight = 16;    // the table's item height of both lists

enum ControlId : int { kComboBoxId = 101, kFileListId = 102, kFlashButtonId = 103 };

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

std::string TextOf(HWND window) {
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text;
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

// --- the busy guard ---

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
    if (!busy_) return;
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

void Win32FormWindow::Quit(int exitCode) {
    ShowWindow(window_, SW_HIDE);
    PostQuitMessage(exitCode);
}

// --- window procedures ---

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
    // While a handler runs, no command starts another one inside it, whatever sent it: a click,
    // a BM_CLICK or WM_COMMAND sent or posted by another program, an accelerator. The lists show
    // again what their form controls hold (the sender may have moved their selection).
    if (busy_) {
        mirroring_ = true;
        MirrorComboBox(controls.ComboBox, Handle(controls.ComboBox.Name()));
        MirrorFileList(controls.FileListBox1, Handle(controls.FileListBox1.Name()));
        mirroring_ = false;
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

}  // namespace fwpak::ui::win32
