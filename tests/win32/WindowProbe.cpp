// The window smoke test's eyes and hands on another process's window: reads what the program's
// window and message boxes show, answers a box by pressing one of its buttons, and tells where a
// control is on the screen so that xdotool can click it as a person would. Runs beside the
// program under the same Wine server.
//
//   fwpak_window_probe wait-box SECONDS          the text of the program's box once one is up
//   fwpak_window_probe press Yes|No|OK           presses a button of the box that is up
//   fwpak_window_probe wait-window SECONDS       waits until the main window is on screen
//   fwpak_window_probe text NAME                 the text of a control (window title for Form)
//   fwpak_window_probe wait-text NAME TEXT SECONDS
//   fwpak_window_probe items NAME                the entries of ComboBox or FileListBox1
//   fwpak_window_probe where NAME [ROW]          screen x y of the control's centre (or a row's)
//   fwpak_window_probe rect window|box           screen left top width height
//   fwpak_window_probe close                     asks the main window to close
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kTitle = "ZEV Windows Flash utility";
const char* const kFormClass = "FwpakFlashForm";

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

// Texts cross the process boundary as wide strings (Wine passes the narrow forms of the list
// messages on only partly), converted back to the system's code page here.
std::string Narrow(const wchar_t* text) {
    char narrow[4096] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof(narrow), nullptr, nullptr);
    return narrow;
}

// Through SendMessageTimeout: a busy window must not hang the probe.
std::string Ask(HWND window, UINT message, WPARAM wParam) {
    wchar_t text[2048] = {};
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, message, wParam, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        5000, &ignored);
    return Narrow(text);
}

std::string TextOf(HWND window) {
    return Ask(window, WM_GETTEXT, 2048);
}

// A message box of the program: a dialog whose title is the application title (or a box
// titled otherwise, such as a restart failure, when `anyTitle`).
HWND FindBox() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM data) CALLBACK -> BOOL {
            if (ClassOf(window) == "#32770" && IsWindowVisible(window) &&
                TextOf(window) == kTitle) {
                *reinterpret_cast<HWND*>(data) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND FindForm() {
    return FindWindowA(kFormClass, nullptr);
}

std::string BoxText(HWND box) {
    std::string text;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM data) CALLBACK -> BOOL {
            if (ClassOf(child) == "Static") {
                const std::string part = TextOf(child);
                if (!part.empty()) *reinterpret_cast<std::string*>(data) += part;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    return text;
}

// Controls by the name of their row in the window's layout table.
HWND Control(const std::string& name) {
    HWND form = FindForm();
    if (form == nullptr) return nullptr;
    if (name == "Form") return form;
    struct Search {
        std::string name;
        HWND found = nullptr;
    } search{name, nullptr};
    EnumChildWindows(
        form,
        [](HWND child, LPARAM data) CALLBACK -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            const std::string kind = ClassOf(child);
            const LONG style = GetWindowLongA(child, GWL_STYLE);
            const int id = GetDlgCtrlID(child);
            const bool match = (s.name == "ComboBox" && id == 101) ||
                               (s.name == "FileListBox1" && id == 102) ||
                               (s.name == "FlashButton" && id == 103) ||
                               (s.name == "GroupBox2" && kind == "Button" &&
                                (style & BS_TYPEMASK) == BS_GROUPBOX) ||
                               (s.name == "SelectDriveLabel" && kind == "Static") ||
                               (s.name == "ProgressBar" && kind == "msctls_progress32");
            if (match) {
                s.found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Line feeds as "\n", so that a box's text stays on one line of output.
std::string OneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            line += "\\n";
        } else if (c != '\r') {
            line += c;
        }
    }
    return line;
}

template <class Found>
bool WaitFor(double seconds, Found found) {
    for (int tick = 0; tick < static_cast<int>(seconds * 20); ++tick) {
        if (found()) return true;
        Sleep(50);
    }
    return found();
}

std::vector<std::string> Items(HWND control) {
    const bool combo = GetDlgCtrlID(control) == 101;
    std::vector<std::string> items;
    DWORD_PTR count = 0;
    SendMessageTimeoutA(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000,
                        &count);
    for (DWORD_PTR i = 0; i < count; ++i) {
        items.push_back(Ask(control, combo ? CB_GETLBTEXT : LB_GETTEXT, i));
    }
    return items;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "probe: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Fail("no command");
    const std::string command = argv[1];
    const auto arg = [&](int i) { return i < argc ? std::string(argv[i]) : std::string(); };

    if (command == "wait-box") {
        HWND box = nullptr;
        if (!WaitFor(std::atof(arg(2).c_str()), [&] { return (box = FindBox()) != nullptr; })) {
            return Fail("no box");
        }
        std::printf("%s\n", OneLine(BoxText(box)).c_str());
        return 0;
    }
    if (command == "press") {
        HWND box = FindBox();
        if (box == nullptr) return Fail("no box to press");
        const std::string which = arg(2);
        const int id = which == "Yes" ? IDYES : which == "No" ? IDNO : IDOK;
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
        // Done once the box is gone.
        return WaitFor(10, [&] { return !IsWindow(box); }) ? 0 : Fail("box stays");
    }
    if (command == "wait-window") {
        return WaitFor(std::atof(arg(2).c_str()),
                       [] {
                           HWND form = FindForm();
                           return form != nullptr && IsWindowVisible(form);
                       })
                   ? 0
                   : Fail("no window");
    }
    if (command == "text") {
        HWND control = Control(arg(2));
        if (control == nullptr) return Fail("no control " + arg(2));
        std::printf("%s\n", OneLine(TextOf(control)).c_str());
        return 0;
    }
    if (command == "wait-text") {
        const std::string wanted = arg(3);
        std::string last;
        if (WaitFor(std::atof(arg(4).c_str()), [&] {
                HWND control = Control(arg(2));
                return control != nullptr && (last = TextOf(control)) == wanted;
            })) {
            return 0;
        }
        return Fail(arg(2) + " shows \"" + last + "\"");
    }
    if (command == "items") {
        HWND control = Control(arg(2));
        if (control == nullptr) return Fail("no control " + arg(2));
        for (const auto& item : Items(control)) std::printf("%s\n", item.c_str());
        return 0;
    }
    if (command == "where") {
        HWND control = Control(arg(2));
        if (control == nullptr) return Fail("no control " + arg(2));
        RECT rect;
        GetWindowRect(control, &rect);
        int x = (rect.left + rect.right) / 2;
        int y = (rect.top + rect.bottom) / 2;
        if (!arg(3).empty()) {
            // A row of a list: the middle of its item rectangle.
            RECT item{};
            DWORD_PTR ignored = 0;
            SendMessageTimeoutA(control, LB_GETITEMRECT, std::atoi(arg(3).c_str()),
                                reinterpret_cast<LPARAM>(&item), SMTO_ABORTIFHUNG, 5000, &ignored);
            POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
            ClientToScreen(control, &middle);
            x = middle.x;
            y = middle.y;
        }
        std::printf("%d %d\n", x, y);
        return 0;
    }
    if (command == "rect") {
        HWND window = arg(2) == "box" ? FindBox() : FindForm();
        if (window == nullptr) return Fail("nothing to measure");
        RECT rect;
        GetWindowRect(window, &rect);
        std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top);
        return 0;
    }
    if (command == "close") {
        HWND form = FindForm();
        if (form != nullptr) PostMessageA(form, WM_CLOSE, 0, 0);
        return 0;
    }
    return Fail("unknown command " + command);
}
