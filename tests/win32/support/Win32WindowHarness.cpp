/*
 * Runs the whole program on the calling thread and plays the user's part in it. The backend
 * announces each message box to an observer, which queues an answer, and a thread hook presses
 * that button when the dialog appears. A timer started just before the form's message loop carries
 * out the test's actions once the window is visible, then asks it to close. Hook and timer find
 * the run through thread-local state, which must be set before the program starts and is reset
 * when it ends. The remaining functions drive controls, record their paints and read what they
 * show.
 */
#include "support/Win32WindowHarness.h"

#include <algorithm>
#include <set>

#include "app/EntryPoint.h"
#include "drive/sim/DemoMachine.h"
#include "platform/ForwardingPlatform.h"
#include "ui/FormWindowLoop.h"
#include "ui/win32/Win32RestartPlatform.h"

namespace fwpak::test {

// The hooks of the run in progress on this thread.
struct HarnessHooks {
    // Neither the hook nor the timer callback receives a pointer of the caller's, so both reach
    // the run through statics. They are per thread because the hook is installed for one thread
    // alone.
    static thread_local Win32WindowRun* run;
    static thread_local HHOOK cbt;
    static thread_local std::set<HWND> answered;
    static thread_local std::function<void()> whenShown;

    static std::string ClassOf(HWND window) {
        char name[64] = {};
        GetClassNameA(window, name, sizeof(name));
        return name;
    }

    // Presses the scripted button of each box of this thread once it is up.
    static LRESULT CALLBACK Cbt(int code, WPARAM wParam, LPARAM lParam) {
        if ((code == HCBT_ACTIVATE || code == HCBT_CREATEWND) && run != nullptr) {
            const auto window = reinterpret_cast<HWND>(wParam);
            if (window == run->Window()) {
                // Creating the main window is not counted, only its activation.
                if (code == HCBT_CREATEWND) return CallNextHookEx(cbt, code, wParam, lParam);
                ++run->windowActivations;
            } else if (ClassOf(window) == "#32770" && answered.insert(window).second &&
                       !run->pending_.empty()) {
                const int answer = run->pending_.front();
                run->pending_.pop_front();
                // Posted, not sent, so that the box handles the button in its own message loop and
                // not inside this hook call.
                PostMessageA(window, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(window, answer)));
            }
        }
        return CallNextHookEx(cbt, code, wParam, lParam);
    }

    // Runs the test's actions once the window is on screen, then closes it.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
        // Returning here leaves the timer running, so the check is repeated at the next tick until
        // the window is visible.
        if (run == nullptr || !IsWindowVisible(run->Window())) return;
        // Stopped before the actions run: a click may open a box with its own message loop, and
        // another tick there would post the close while the actions are still under way.
        KillTimer(nullptr, timer);
        auto actions = std::move(whenShown);
        // A moved-from function has no guaranteed state, so it is emptied explicitly.
        whenShown = nullptr;
        if (actions) actions();
        PostMessageA(run->Window(), WM_CLOSE, 0, 0);
    }
};

thread_local Win32WindowRun* HarnessHooks::run = nullptr;
thread_local HHOOK HarnessHooks::cbt = nullptr;
thread_local std::set<HWND> HarnessHooks::answered;
thread_local std::function<void()> HarnessHooks::whenShown;

namespace {

class HarnessLoop : public ui::MessageLoop {
  public:
    HarnessLoop(Win32WindowRun& run, std::function<void(app::TFlashForm&)> whileShown)
        : run_(run), whileShown_(std::move(whileShown)) {}

    // The timer has to be set before the form's loop is entered, since that loop holds the thread
    // until the window closes. If no form was handed over through FormReady, the test's actions
    // are skipped but the window is still closed.
    void Run(ui::FlashFormControls& controls, ui::Application& application) override {
        run_.loopRan = true;
        HarnessHooks::whenShown = [this] {
            if (whileShown_ && form_ != nullptr) whileShown_(*form_);
        };
        SetTimer(nullptr, 0, 10, &HarnessHooks::Tick);
        ui::FormWindowLoop(run_.backend.Form(), run_.backend).Run(controls, application);
    }

    void FormReady(app::TFlashForm& form) { form_ = &form; }

  private:
    Win32WindowRun& run_;
    std::function<void(app::TFlashForm&)> whileShown_;
    app::TFlashForm* form_ = nullptr;
};

}  // namespace

Win32WindowRun::Win32WindowRun() : Win32WindowRun(drive::sim::DemoMachineDrives()) {}

Win32WindowRun::Win32WindowRun(std::vector<drive::sim::SimDriveConfig> drives)
    : machine(std::move(drives)) {
    // The answer is chosen when the box is announced, so the script is used up in the order of the
    // boxes. The observer captures this object, which must therefore stay where it is.
    backend.SetBoxObserver([this](const ui::win32::Win32Backend::BoxRequest& box) {
        boxes.push_back(
            {box.text, box.title, box.style, box.owner != nullptr, backend.Form().Hourglass()});
        pending_.push_back(AnswerFor(box.style));
    });
}

Win32WindowRun::~Win32WindowRun() = default;

void Win32WindowRun::Yes(int times) {
    for (int i = 0; i < times; ++i) script_.push_back(IDYES);
}

void Win32WindowRun::No() {
    script_.push_back(IDNO);
}

// After Yes(2), three Yes/No boxes get Yes, Yes and No; an OK box between them takes nothing from
// the script.
int Win32WindowRun::AnswerFor(UINT style) {
    if ((style & MB_TYPEMASK) != MB_YESNO) return IDOK;
    if (script_.empty()) return IDNO;
    const int answer = script_.front();
    script_.pop_front();
    return answer;
}

int Win32WindowRun::Run(std::span<const uint8_t> region,
                        std::function<void(app::TFlashForm&)> whileShown, app::Edition edition) {
    return Run(region, machine, std::move(whileShown), edition);
}

int Win32WindowRun::Run(std::span<const uint8_t> region, drive::Transport& transport,
                        std::function<void(app::TFlashForm&)> whileShown, app::Edition edition) {
    HarnessHooks::run = this;
    // The system may reuse the handle of a destroyed window, so handles from an earlier run must
    // not count as answered.
    HarnessHooks::answered.clear();
    HarnessHooks::cbt =
        SetWindowsHookExA(WH_CBT, &HarnessHooks::Cbt, nullptr, GetCurrentThreadId());
    HarnessLoop loop(*this, std::move(whileShown));
    // The restart as the window program asks for it; `duringRestart` runs inside the reboot call.
    class RebootCall : public platform::ForwardingPlatform {
      public:
        RebootCall(platform::Platform& inner, const std::function<void()>& during)
            : ForwardingPlatform(inner), during_(during) {}
        platform::RestartOutcome Restart() override {
            // The inner call comes first, so the request is already made when the test's function
            // runs, and the program has not yet had the outcome.
            const platform::RestartOutcome outcome = Inner().Restart();
            if (during_) during_();
            return outcome;
        }

      private:
        const std::function<void()>& during_;
    } rebootCall(platform, duringRestart);
    // A restart passes from the program to this platform, then to rebootCall and last to the fake
    // one.
    ui::win32::Win32RestartPlatform windowPlatform(rebootCall, backend.Form());
    const int exitCode =
        app::RunProgramWithOutcome({backend, windowPlatform, transport, edition, region}, loop,
                                   [&loop](app::TFlashForm& form) { loop.FormReady(form); })
            .exitCode;
    UnhookWindowsHookEx(HarnessHooks::cbt);
    HarnessHooks::run = nullptr;
    // A quit request leaves WM_QUIT for the next run's loop: take it out.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    return exitCode;
}

// --- PaintLog ---

PaintLog::PaintLog(HWND control, std::function<std::string(HWND)> describe)
    : control_(control), describe_(std::move(describe)) {
    // A subclass is identified by its procedure and number, both fixed here, so a control can
    // carry one PaintLog at a time. The control keeps this object's address, so the log must not
    // move.
    SetWindowSubclass(control_, &PaintLog::Proc, 1, reinterpret_cast<DWORD_PTR>(this));
}

PaintLog::~PaintLog() {
    // The control may already have been destroyed together with its window.
    if (IsWindow(control_)) RemoveWindowSubclass(control_, &PaintLog::Proc, 1);
}

LRESULT CALLBACK PaintLog::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR data) {
    if (message == WM_PAINT) {
        auto* self = reinterpret_cast<PaintLog*>(data);
        // The description is taken before the control paints itself. Repeats in a row are dropped,
        // so A, A, B, A is recorded as A, B, A.
        const std::string text = self->describe_(window);
        if (self->painted.empty() || self->painted.back() != text) self->painted.push_back(text);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// --- actions and texts ---

void ClickButton(HWND button) {
    SendMessageA(button, BM_CLICK, 0, 0);
}

// Setting the selection by message does not notify the parent, so the notification is sent by
// hand, after the selection so that the handler finds the new entry.
void ChooseEntry(HWND comboBox, int index) {
    SendMessageA(comboBox, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(GetParent(comboBox), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(comboBox), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(comboBox));
}

void ClickListEntry(HWND list, int row) {
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageA(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
}

std::string TextOf(HWND control) {
    char text[1024] = {};
    GetWindowTextA(control, text, sizeof(text));
    return text;
}

std::vector<std::string> ComboEntries(HWND comboBox) {
    std::vector<std::string> entries;
    // A failed count is -1, which leaves the loop unentered and the result empty.
    const auto count = SendMessageA(comboBox, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[256] = {};
        SendMessageA(comboBox, CB_GETLBTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(text));
        entries.emplace_back(text);
    }
    return entries;
}

std::vector<std::string> ListEntries(HWND list) {
    std::vector<std::string> entries;
    const auto count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[256] = {};
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.emplace_back(text);
    }
    return entries;
}

int ProgressPosition(HWND bar) {
    return static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0));
}

int ProgressMax(HWND bar) {
    // FALSE asks for the upper limit of the range; TRUE would give the lower one.
    return static_cast<int>(SendMessageA(bar, PBM_GETRANGE, FALSE, 0));
}

namespace {
struct BoxSearch {
    std::string title;
    std::vector<std::string> texts;
};

BOOL CALLBACK CollectStatic(HWND child, LPARAM data) {
    auto& search = *reinterpret_cast<BoxSearch*>(data);
    if (HarnessHooks::ClassOf(child) == "Static") {
        const std::string text = TextOf(child);
        if (!text.empty()) search.texts.push_back(text);
    }
    return TRUE;
}

// The enumeration covers the top-level windows of other processes too, hence the process check.
// Returning TRUE keeps it going, so several boxes with the same title all add their texts.
BOOL CALLBACK CollectBox(HWND window, LPARAM data) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    auto& search = *reinterpret_cast<BoxSearch*>(data);
    if (process == GetCurrentProcessId() && HarnessHooks::ClassOf(window) == "#32770" &&
        TextOf(window) == search.title) {
        EnumChildWindows(window, &CollectStatic, data);
    }
    return TRUE;
}
}  // namespace

// Empty when no such box is up. Reading a title or text owned by another thread of this process
// sends that thread a message, so it must be handling messages for this to return.
std::vector<std::string> OpenBoxTexts(const std::string& title) {
    BoxSearch search{title, {}};
    EnumWindows(&CollectBox, reinterpret_cast<LPARAM>(&search));
    return search.texts;
}

}  // namespace fwpak::test
