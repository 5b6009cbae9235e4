// The real Win32 window, under Wine or Windows: the layout table in controls, the task bar
// button, and the busy guard (a close or a click during the flash is refused, the window keeps
// answering). Start-up, a FLASH that ends in "Flash Completed." and the exception box are window
// scenarios (tests/window/), run here too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include "drive/AnsweringTransport.h"
#include "drive/ForwardingTransport.h"
#include "drive/sim/DemoMachine.h"
#include "support/Packages.h"
#include "support/Win32WindowHarness.h"
#include "ui/BusyEventPolicy.h"
#include "ui/FlashFormLayout.h"
#include "ui/win32/Win32BusyEvents.h"

namespace fwpak::test {
namespace {

const package::HeaderFields kRangePackage{
    "CDW-4816", "NORDA   CDW-4816", "A100-A1ZZ", "norda", "RELEASE", "A1B3.BIN", 0};

std::vector<uint8_t> ImageInstalling(const std::string& revision) {
    std::vector<uint8_t> image(524288);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
    std::copy(revision.begin(), revision.end(), image.begin() + drive::sim::kImageRevisionOffset);
    return image;
}

RECT RectIn(HWND control, HWND parent) {
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// The character cell height of the control's font, as the system made it.
int FontCellHeight(HWND control) {
    HDC dc = GetDC(control);
    auto old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, sizeof(face), face);
    ::testing::Test::RecordProperty(
        "FontInUse", std::string(face) + ", cell height " + std::to_string(metrics.tmHeight));
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return metrics.tmHeight;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

TEST(Win32Window, ControlsStandWhereTheLayoutTablePutsThemInTheTableFont) {
    ui::win32::Win32Backend backend(app::ApplicationTitle);
    auto& window = backend.Form();
    const int dpi = window.Dpi();
    // The smoke test runs this once more with the system set to 150 % (144 dots per inch).
    if (const char* expected = std::getenv("FWPAK_EXPECT_DPI")) {
        EXPECT_EQ(dpi, std::atoi(expected));
    }

    for (const ui::ControlPlacement& placement : ui::FlashFormLayout()) {
        HWND control = window.Handle(placement.name);
        ASSERT_NE(control, nullptr) << placement.name;
        if (placement.parent == nullptr) continue;
        HWND parent = window.Handle(placement.parent);
        EXPECT_EQ(GetParent(control), parent) << placement.name;
        const RECT expected = ui::win32::ScaledRect(placement.rect, dpi);
        RECT shown = RectIn(control, parent);
        if (placement.kind == ui::ControlKind::ComboBox) {
            // A drop-down list is never lower than its font needs: with the system's own
            // "System" face (16 pixels high) that is the table's height; a face with a taller
            // cell (as Wine substitutes) may add what it has more.
            const int extra = shown.bottom - expected.bottom;
            EXPECT_GE(extra, 0);
            EXPECT_LE(extra, std::max(0, FontCellHeight(control) - MulDiv(16, dpi, 96)));
            shown.bottom = expected.bottom;
        }
        EXPECT_EQ(Describe(shown), Describe(expected)) << placement.name;
    }
    // The window sizes itself to the panel it holds, at the table's place.
    RECT client;
    GetClientRect(window.Window(), &client);
    const RECT panel = ui::win32::ScaledRect({0, 0, 425, 201}, dpi);
    EXPECT_EQ(client.right, panel.right);
    EXPECT_EQ(client.bottom, panel.bottom);
    RECT outer;
    GetWindowRect(window.Window(), &outer);
    const RECT place = ui::win32::ScaledRect({192, 128, 0, 0}, dpi);
    EXPECT_EQ(outer.left, place.left);
    EXPECT_EQ(outer.top, place.top);

    // The kinds of control the table names, with their settings.
    HWND combo = window.Handle("ComboBox");
    EXPECT_EQ(ClassOf(combo), "ComboBox");
    EXPECT_EQ(GetWindowLongA(combo, GWL_STYLE) & 3, CBS_DROPDOWN);  // with an edit field
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0), MulDiv(16, dpi, 96));
    HWND list = window.Handle("FileListBox1");
    EXPECT_EQ(ClassOf(list), "ListBox");
    EXPECT_EQ(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0), MulDiv(16, dpi, 96));
    HWND group = window.Handle("GroupBox2");
    EXPECT_EQ(GetWindowLongA(group, GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX);
    EXPECT_EQ(TextOf(group), "");
    HWND bar = window.Handle("ProgressBar");
    EXPECT_EQ(ClassOf(bar), PROGRESS_CLASSA);
    EXPECT_NE(GetWindowLongA(bar, GWL_STYLE) & PBS_SMOOTH, 0);
    HWND button = window.Handle("FlashButton");
    EXPECT_EQ(TextOf(button), "FLASH");

    // "System", bold, 16-pixel characters, Chinese Big5 character set, on every control.
    for (const ui::ControlPlacement& placement : ui::FlashFormLayout()) {
        auto font =
            reinterpret_cast<HFONT>(SendMessageA(window.Handle(placement.name), WM_GETFONT, 0, 0));
        // The window and the panel draw no text of their own.
        if (placement.kind == ui::ControlKind::Panel || placement.parent == nullptr) continue;
        ASSERT_NE(font, nullptr) << placement.name;
        LOGFONTA logFont{};
        ASSERT_NE(GetObjectA(font, sizeof(logFont), &logFont), 0);
        EXPECT_STREQ(logFont.lfFaceName, "System") << placement.name;
        EXPECT_EQ(logFont.lfHeight, -MulDiv(16, dpi, 96)) << placement.name;
        EXPECT_EQ(logFont.lfWeight, FW_BOLD) << placement.name;
        EXPECT_EQ(logFont.lfCharSet, CHINESEBIG5_CHARSET) << placement.name;
    }
}

TEST(Win32Window, TabGoesFromTheDriveListToTheFileListToTheButton) {
    ui::win32::Win32Backend backend(app::ApplicationTitle);
    auto& window = backend.Form();
    HWND form = window.Window();
    HWND combo = window.Handle("ComboBox");

    std::vector<std::string> order;
    HWND control = combo;
    for (int i = 0; i < 3; ++i) {
        order.push_back(control == combo                           ? "ComboBox"
                        : control == window.Handle("FileListBox1") ? "FileListBox1"
                        : control == window.Handle("FlashButton")  ? "FlashButton"
                                                                   : ClassOf(control));
        control = GetNextDlgTabItem(form, control, FALSE);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"ComboBox", "FileListBox1", "FlashButton"}));
    EXPECT_EQ(control, combo);
    // The label takes no focus.
    EXPECT_EQ(GetWindowLongA(window.Handle("SelectDriveLabel"), GWL_STYLE) & WS_TABSTOP, 0);
}

// The task bar button names the application, while the form's title bar names the firmware: the
// button belongs to an unseen window of the application's title that owns the form (an owned
// window gets no button). Minimising the form sends the application to the task bar; the
// button brings the form back.
TEST(Win32Window, TheTaskBarShowsTheApplicationsTitle) {
    Win32WindowRun run;
    run.Yes();  // the warning
    const auto region = MakeRegion(kRangePackage, ImageInstalling("A1B3"));
    run.Run(region, [&](app::TFlashForm&) {
        HWND form = run.Window();
        HWND button = GetWindow(form, GW_OWNER);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button, run.backend.Form().TaskBarButton());
        EXPECT_EQ(TextOf(button), "ZEV Windows Flash utility");
        EXPECT_NE(TextOf(form), TextOf(button));
        EXPECT_TRUE(IsWindowVisible(button));
        EXPECT_NE(GetWindowLongA(button, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
        EXPECT_EQ(GetWindowLongA(form, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
        EXPECT_EQ(GetWindow(button, GW_OWNER), nullptr);
        RECT area;
        GetWindowRect(button, &area);
        EXPECT_EQ(area.right - area.left, 0);
        EXPECT_EQ(area.bottom - area.top, 0);

        SendMessageA(form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        EXPECT_TRUE(IsIconic(button));
        EXPECT_FALSE(IsIconic(form));
        EXPECT_FALSE(IsWindowVisible(form));
        EXPECT_TRUE(IsWindowVisible(button));
        ShowWindow(button, SW_RESTORE);  // the button pressed
        EXPECT_FALSE(IsIconic(button));
        EXPECT_TRUE(IsWindowVisible(form));
    });
}

// The demonstration machine, with a person and the desktop acting on the window while the
// flash runs: on the third block written they click FLASH again, type, ask the window to close
// and ask whether the session may end; another program asks the window whether it answers.
class MeddlingMachine : public drive::ForwardingTransport {
  public:
    MeddlingMachine(drive::sim::SimMachine& machine, Win32WindowRun& run)
        : ForwardingTransport(machine), run_(run) {}
    ~MeddlingMachine() override {
        if (asker_.joinable()) asker_.join();
    }

    drive::OpenOutcome Open(const drive::DeviceAddress& address, drive::OpenMode mode) override {
        auto opened = Inner().Open(address, mode);
        if (opened.handle)
            opened.handle = std::make_unique<Handle>(*this, std::move(opened.handle));
        return opened;
    }

    LRESULT sessionEndAnswer = -1;
    bool answeredDuringFlash = false;
    bool refusalUpDuringFlash = false;
    std::vector<std::string> refusalTexts;
    bool busyAtBurn = false;
    int comboAfterSelect = -1;  // the drive list's selection right after the sent notification
    char burntThrough = ' ';    // the letter of CurDrive when the burn was sent

  private:
    class Handle : public drive::DeviceHandle {
      public:
        Handle(MeddlingMachine& owner, std::unique_ptr<drive::DeviceHandle> inner)
            : owner_(owner), inner_(std::move(inner)) {}
        drive::CommandOutcome Execute(const drive::ScsiCommand& command) override {
            owner_.Before(command);
            return inner_->Execute(command);
        }

      private:
        MeddlingMachine& owner_;
        std::unique_ptr<drive::DeviceHandle> inner_;
    };

    void Before(const drive::ScsiCommand& command) {
        const bool writeBuffer = command.cdb[0] == 0x3B;
        const bool burn = writeBuffer && (command.cdb[9] == 0x80 || command.cdb[9] == 0xA0);
        if (writeBuffer && !burn && ++writes_ == 3) Meddle();
        if (command.cdb[0] == 0x3C && !readStarted_) {
            readStarted_ = true;
            // The other program's question is on its way before the read-back begins.
            WaitForSingleObject(sending_, 5000);
        }
        if (burn) {
            // Answered by the window while the read-back ran (its repaints keep it answering).
            answeredDuringFlash = WaitForSingleObject(answered_, 5000) == WAIT_OBJECT_0;
            refusalUpDuringFlash = run_.backend.Form().RefusalShown();
            refusalTexts = OpenBoxTexts(app::ApplicationTitle);
            busyAtBurn = run_.backend.Form().Busy();
            if (form_ != nullptr && form_->CurDrive != nullptr) {
                burntThrough = form_->CurDrive->Letter();
            }
        }
    }

    void Meddle() {
        HWND form = run_.Window();
        HWND button = run_.Handle("FlashButton");
        PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        PostMessageA(run_.Handle("ComboBox"), WM_KEYDOWN, VK_DOWN, 0);
        // Commands from elsewhere: FLASH pressed by another program (posted and sent), the
        // second drive chosen by a sent notification, FLASH's command as a keyboard accelerator
        // gives it (no control handle).
        const int flashId = GetDlgCtrlID(button);
        PostMessageA(button, BM_CLICK, 0, 0);
        SendMessageA(button, BM_CLICK, 0, 0);
        HWND combo = run_.Handle("ComboBox");
        SendMessageA(combo, CB_SETCURSEL, 1, 0);
        SendMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo));
        comboAfterSelect = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
        PostMessageA(form, WM_COMMAND, MAKEWPARAM(flashId, 1), 0);
        PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(flashId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
        PostMessageA(form, WM_CLOSE, 0, 0);
        sessionEndAnswer = SendMessageA(form, WM_QUERYENDSESSION, 0, 0);
        sending_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        answered_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        asker_ = std::thread([form, sending = sending_, answered = answered_] {
            SetEvent(sending);
            DWORD_PTR result = 0;
            if (SendMessageTimeoutA(form, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result) != 0) {
                SetEvent(answered);
            }
        });
    }

  public:
    app::TFlashForm* form_ = nullptr;

  private:
    Win32WindowRun& run_;
    int writes_ = 0;
    bool readStarted_ = false;
    HANDLE sending_ = nullptr;
    HANDLE answered_ = nullptr;
    std::thread asker_;
};

TEST(Win32WindowBusy, DuringTheFlashTheWindowAnswersRefusesClosingAndTakesNoInput) {
    Win32WindowRun run;
    run.Yes(2);  // the warning and the confirmation; the restart offer is declined
    MeddlingMachine machine(run.machine, run);
    const auto region = MakeRegion(kRangePackage, ImageInstalling("A1B3"));
    bool shownAfterFlash = false;
    int refusals = 0;

    char driveAfterFlash = ' ';
    int entryAfterFlash = -1;

    run.Run(region, machine, [&](app::TFlashForm& form) {
        machine.form_ = &form;
        ClickButton(run.Handle("FlashButton"));
        driveAfterFlash = form.CurDrive != nullptr ? form.CurDrive->Letter() : ' ';
        entryAfterFlash = form.ComboBox.ItemIndex();
        shownAfterFlash = IsWindow(run.Window()) && IsWindowVisible(run.Window());
        refusals = run.backend.Form().Refusals();
        EXPECT_EQ(TextOf(run.Handle("GroupBox2")), "Flash Completed.");
        // The refusal box went with the flash.
        EXPECT_FALSE(run.backend.Form().RefusalShown());
    });

    EXPECT_TRUE(machine.busyAtBurn);
    EXPECT_TRUE(machine.answeredDuringFlash);
    EXPECT_EQ(machine.sessionEndAnswer, FALSE);
    EXPECT_TRUE(machine.refusalUpDuringFlash);
    EXPECT_EQ(machine.refusalTexts, std::vector<std::string>{ui::BusyRefusalText});
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(shownAfterFlash);
    // The second click never reached the button: no second confirmation, one burn.
    ASSERT_EQ(run.boxes.size(), 3u);
    EXPECT_EQ(run.boxes[2].text,
              "The system needs to be restarted for the changes to take effect ?");
    EXPECT_TRUE(run.machine.Drive(0).Burned());
    // The keystroke on the drive list changed nothing.
    EXPECT_EQ(SendMessageA(run.Handle("ComboBox"), CB_GETCURSEL, 0, 0), 0);
    // No command from elsewhere ran a handler inside the flash: one burn, of the first drive,
    // through the drive chosen before FLASH; the list went back to what the form holds.
    const auto burns = [](const drive::sim::SimDrive& drive) {
        return std::count_if(drive.Log().begin(), drive.Log().end(), [](const auto& logged) {
            return logged.cdb[0] == 0x3B && (logged.cdb[9] == 0x80 || logged.cdb[9] == 0xA0);
        });
    };
    EXPECT_EQ(burns(run.machine.Drive(0)), 1);
    EXPECT_EQ(burns(run.machine.Drive(1)), 0);
    EXPECT_EQ(machine.burntThrough, 'D');
    EXPECT_EQ(machine.comboAfterSelect, 0);
    EXPECT_EQ(driveAfterFlash, 'D');
    EXPECT_EQ(entryAfterFlash, 0);
}

// The demonstration machine, whose burn lasts until another program has had an answer from the
// window: it can only have one while the burn is out if the window answers during a command.
class BurnAwaitsAnAnswer : public drive::ForwardingTransport {
  public:
    BurnAwaitsAnAnswer(drive::sim::SimMachine& machine, Win32WindowRun& run)
        : ForwardingTransport(machine), run_(run) {}

    drive::OpenOutcome Open(const drive::DeviceAddress& address, drive::OpenMode mode) override {
        auto opened = Inner().Open(address, mode);
        if (opened.handle)
            opened.handle = std::make_unique<Handle>(*this, std::move(opened.handle));
        return opened;
    }

    bool answeredDuringBurn = false;

  private:
    class Handle : public drive::DeviceHandle {
      public:
        Handle(BurnAwaitsAnAnswer& owner, std::unique_ptr<drive::DeviceHandle> inner)
            : owner_(owner), inner_(std::move(inner)) {}
        drive::CommandOutcome Execute(const drive::ScsiCommand& command) override {
            if (command.cdb[0] == 0x3B && command.cdb[9] == 0x80) {
                DWORD_PTR result = 0;
                owner_.answeredDuringBurn = SendMessageTimeoutA(owner_.run_.Window(), WM_NULL, 0, 0,
                                                                SMTO_NORMAL, 10000, &result) != 0;
            }
            return inner_->Execute(command);
        }

      private:
        BurnAwaitsAnAnswer& owner_;
        std::unique_ptr<drive::DeviceHandle> inner_;
    };
    Win32WindowRun& run_;
};

TEST(Win32WindowBusy, DuringALongBurnTheWindowStillAnswers) {
    Win32WindowRun run;
    run.Yes(2);
    BurnAwaitsAnAnswer slowBurn(run.machine, run);
    // As the window programs run their drives.
    drive::AnsweringTransport transport(slowBurn, [&run] { run.backend.Form().KeepAnswering(); });
    const auto region = MakeRegion(kRangePackage, ImageInstalling("A1B3"));

    run.Run(region, transport, [&](app::TFlashForm&) {
        ClickButton(run.Handle("FlashButton"));
        EXPECT_EQ(TextOf(run.Handle("GroupBox2")), "Flash Completed.");
    });

    EXPECT_TRUE(slowBurn.answeredDuringBurn);
    EXPECT_TRUE(run.machine.Drive(0).Burned());
}

// The demonstration machine as a real one: a flash ends with the restart offer taken up.
class RealLookingMachine : public drive::ForwardingTransport {
  public:
    using ForwardingTransport::ForwardingTransport;
    bool Simulated() const override { return false; }
};

// The system asks the window whether the session may end as soon as the restart is asked for
// (from its own thread, even for a forced reboot), while the FLASH handler that asked for it has
// not yet returned: the window says yes, and its busy state and shutdown-block reason are gone.
TEST(Win32WindowBusy, TheWindowDoesNotRefuseTheRestartItAskedFor) {
    Win32WindowRun run;
    run.Yes(3);  // the warning, the confirmation and the restart offer
    RealLookingMachine machine(run.machine);
    const auto region = MakeRegion(kRangePackage, ImageInstalling("A1B3"));
    bool busyAtReboot = true;
    bool answered = false;
    DWORD_PTR mayEnd = 0;
    run.duringRestart = [&] {
        busyAtReboot = run.backend.Form().Busy();
        HWND form = run.Window();
        HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::thread desktop([form, done, &answered, &mayEnd] {
            answered = SendMessageTimeoutA(form, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 10000,
                                           &mayEnd) != 0;
            SetEvent(done);
        });
        // This thread takes the sent question while the reboot call is out.
        while (MsgWaitForMultipleObjects(1, &done, FALSE, 10000, QS_SENDMESSAGE) ==
               WAIT_OBJECT_0 + 1) {
            MSG message;
            PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        desktop.join();
        CloseHandle(done);
    };
    int refusals = -1;

    run.Run(region, machine, [&](app::TFlashForm&) {
        ClickButton(run.Handle("FlashButton"));
        refusals = run.backend.Form().Refusals();
        EXPECT_EQ(TextOf(run.Handle("GroupBox2")), "Flash Completed.");
    });

    EXPECT_EQ(run.platform.restartRequests, 1);
    EXPECT_FALSE(busyAtReboot);
    EXPECT_TRUE(answered);
    EXPECT_EQ(mayEnd, DWORD_PTR{TRUE});
    EXPECT_EQ(refusals, 0);
    ASSERT_EQ(run.boxes.size(), 3u);
    EXPECT_EQ(run.boxes[2].text,
              "The system needs to be restarted for the changes to take effect ?");
}

TEST(Win32WindowBusy, MessagesFollowTheBusyRuleByKind) {
    using ui::BusyEvent;
    using ui::win32::ClassifyWhileBusy;
    const struct {
        UINT message;
        WPARAM wParam;
        BusyEvent expected;
    } cases[] = {
        {WM_PAINT, 0, BusyEvent::Paint},
        {WM_TIMER, 1, BusyEvent::System},
        {WM_ACTIVATE, WA_ACTIVE, BusyEvent::System},
        {WM_LBUTTONDOWN, MK_LBUTTON, BusyEvent::UserInput},
        {WM_KEYDOWN, VK_SPACE, BusyEvent::UserInput},
        {WM_CHAR, 'x', BusyEvent::UserInput},
        {WM_MOUSEWHEEL, 0, BusyEvent::UserInput},
        {WM_NCLBUTTONDOWN, HTCAPTION, BusyEvent::UserInput},  // a move would stop the flash
        {WM_SYSCOMMAND, SC_MOVE, BusyEvent::UserInput},
        {WM_CLOSE, 0, BusyEvent::CloseRequest},
        {WM_SYSCOMMAND, SC_CLOSE, BusyEvent::CloseRequest},
        {WM_NCLBUTTONDOWN, HTCLOSE, BusyEvent::CloseRequest},
        {WM_SYSKEYDOWN, VK_F4, BusyEvent::CloseRequest},
        {WM_QUERYENDSESSION, 0, BusyEvent::SessionEnd},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyWhileBusy(c.message, c.wParam), c.expected)
            << "message 0x" << std::hex << c.message << " wParam " << c.wParam;
    }
    EXPECT_EQ(ui::WhileBusy(BusyEvent::Paint), ui::BusyResponse::Process);
    EXPECT_EQ(ui::WhileBusy(BusyEvent::System), ui::BusyResponse::Process);
    EXPECT_EQ(ui::WhileBusy(BusyEvent::UserInput), ui::BusyResponse::Discard);
    EXPECT_EQ(ui::WhileBusy(BusyEvent::CloseRequest), ui::BusyResponse::Refuse);
    EXPECT_EQ(ui::WhileBusy(BusyEvent::SessionEnd), ui::BusyResponse::Refuse);
}

}  // namespace
}  // namespace fwpak::test
