#include <gtest/gtest.h>

#include <sstream>

#include "platform/test/FakePlatform.h"
#include "ui/FlashFormLayout.h"
#include "ui/terminal/TerminalBackend.h"

namespace fwpak::ui::terminal {
namespace {

struct Terminal {
    explicit Terminal(TerminalOptions options, std::string typed = "")
        : in(std::move(typed)), backend(out, in, options) {}
    std::ostringstream out;
    std::istringstream in;
    TerminalBackend backend;
};

TEST(TerminalBackend, PrintsABoxAsTheWindowShowsItAndAsksOnTheTerminal) {
    Terminal terminal({false, true, false}, "y\nno\n");
    EXPECT_EQ(terminal.backend.MessageBox("\nUpdate Firmware A150 to A1B3 ?\n", "Title",
                                          Icon::Question, Buttons::YesNo),
              Answer::Yes);
    EXPECT_EQ(terminal.backend.MessageBox("Again?", "Title", Icon::Warning, Buttons::YesNo),
              Answer::No);
    EXPECT_TRUE(terminal.backend.Declined());
    // Nothing more was typed: the question is answered No.
    EXPECT_EQ(terminal.backend.MessageBox("Third?", "", Icon::Question, Buttons::YesNo),
              Answer::No);
    EXPECT_EQ(terminal.out.str(),
              "[Question] Title\n\nUpdate Firmware A150 to A1B3 ?\nYes/No? "
              "[Warning] Title\nAgain?\nYes/No? "
              "[Question]\nThird?\nYes/No? \n");
    EXPECT_EQ(terminal.backend.QuestionsAsked(), 3);
}

TEST(TerminalBackend, YesBeforehandAnswersEverythingButTheRestart) {
    Terminal terminal({true, true, false});
    EXPECT_EQ(terminal.backend.MessageBox("\nWARNING:\n", "T", Icon::Warning, Buttons::YesNo),
              Answer::Yes);
    EXPECT_EQ(terminal.backend.MessageBox(std::string(kRestartQuestion), "T", Icon::Question,
                                          Buttons::YesNo),
              Answer::No);
    EXPECT_FALSE(terminal.backend.Declined());
    EXPECT_NE(terminal.out.str().find("Yes/No? No (this tool never restarts the machine)\n"),
              std::string::npos);
}

TEST(TerminalBackend, PrintsEveryStatusOnceAndDrawsProgressOnlyOnATerminal) {
    platform::FakePlatform platform;
    for (const bool terminalOutput : {false, true}) {
        Terminal terminal({true, true, terminalOutput});
        FlashFormControls controls(terminal.backend, platform);
        controls.GroupBox2.SetCaption("Write BIN to drive's DRAM... ");
        controls.GroupBox2.Repaint();
        controls.ProgressBar.SetMax(4);
        controls.ProgressBar.SetPosition(2);
        controls.GroupBox2.SetCaption("Write BIN to drive's DRAM... , Fail! ");
        controls.ProgressBar.SetPosition(0);
        terminal.backend.ShowMessage("Write Buffer> 03 0C 00. 02, 0000");

        const std::string expected = terminalOutput
                                         ? "Write BIN to drive's DRAM... \n"
                                           "\r[####################                    ] 50%\n"
                                           "Write BIN to drive's DRAM... , Fail! \n"
                                           "[Message]\nWrite Buffer> 03 0C 00. 02, 0000\n[OK]\n"
                                         : "Write BIN to drive's DRAM... \n"
                                           "Write BIN to drive's DRAM... , Fail! \n"
                                           "[Message]\nWrite Buffer> 03 0C 00. 02, 0000\n[OK]\n";
        EXPECT_EQ(terminal.out.str(), expected);
    }
}

// Texts from a package or a drive may hold escape sequences; they never reach the terminal.
TEST(TerminalBackend, ShowsControlCharactersOfATextAsQuestionMarks) {
    Terminal terminal({true, true, false});
    terminal.backend.MessageBox("\nThis flash utility only supports \x1b]0;owned\x07 drive.\n",
                                "T\x1b[2J", Icon::Error, Buttons::Ok);
    terminal.backend.ShowMessage("a\rb\tc\x7f");
    EXPECT_EQ(terminal.out.str(),
              "[Error] T?[2J\n\nThis flash utility only supports ?]0;owned? drive.\n[OK]\n"
              "[Message]\na?b\tc?\n[OK]\n");
}

// The burn's bar is set to 99% right after the read-back's 100%: each redraw blanks what the
// last one left beyond it, so no character of a longer text stays behind ("99%%").
TEST(TerminalBackend, RedrawsTheBarOverWhatItLeftBefore) {
    platform::FakePlatform platform;
    Terminal terminal({true, true, true});
    FlashFormControls controls(terminal.backend, platform);
    controls.ProgressBar.SetMax(400);
    controls.ProgressBar.SetPosition(400);
    controls.ProgressBar.SetMax(200);
    controls.ProgressBar.SetPosition(198);
    const std::string bar100 = "[" + std::string(40, '#') + "] 100%";
    const std::string bar99 = "[" + std::string(39, '#') + " ] 99%";
    EXPECT_EQ(terminal.out.str(), "\r" + bar100 + "\r" + bar100 + "\r" + bar99 + " ");
    // Back at its start, the bar is taken off its line.
    controls.ProgressBar.SetPosition(0);
    EXPECT_EQ(terminal.out.str(), "\r" + bar100 + "\r" + bar100 + "\r" + bar99 + " " + "\r" +
                                      std::string(bar99.size(), ' ') + "\r");
}

// A bar left on the screen (a run that ends or is stopped in the middle) gets its line feed
// before anything else is printed, and at the latest when the terminal goes away.
TEST(TerminalBackend, NeverLeavesTheCursorBehindABar) {
    platform::FakePlatform platform;
    std::ostringstream out;
    {
        std::istringstream in;
        TerminalBackend backend(out, in, {true, true, true});
        FlashFormControls controls(backend, platform);
        controls.ProgressBar.SetMax(4);
        controls.ProgressBar.SetPosition(1);
        backend.EndProgressLine();
        backend.EndProgressLine();  // once only
        controls.ProgressBar.SetPosition(2);
    }
    EXPECT_EQ(out.str(), "\r[##########" + std::string(30, ' ') + "] 25%\n" +
                             "\r[####################" + std::string(20, ' ') + "] 50%\n");
}

// Lines of the terminal's own go above the bar, which is drawn again below them.
TEST(TerminalBackend, PrintsItsOwnLinesAboveTheBar) {
    platform::FakePlatform platform;
    Terminal terminal({true, true, true});
    FlashFormControls controls(terminal.backend, platform);
    terminal.backend.ShowLine("first");
    controls.ProgressBar.SetMax(2);
    controls.ProgressBar.SetPosition(1);
    terminal.backend.ShowLine("3B 05 01 | out 16384 | 00 00 00 | ok");
    const std::string bar50 = "[" + std::string(20, '#') + std::string(20, ' ') + "] 50%";
    EXPECT_EQ(terminal.out.str(), "first\n\r" + bar50 + "\r" +
                                      "3B 05 01 | out 16384 | 00 00 00 | ok" +
                                      std::string(10, ' ') + "\n" + bar50);
}

// A front-end may add one line after a plain message; the message is printed as it is.
TEST(TerminalBackend, AddsTheFrontEndsNoteAfterAMessage) {
    Terminal terminal({true, true, false});
    terminal.backend.SetMessageNote([](const std::string& message) {
        return message == "Write Buffer> 03 0C 00. 02, 0000" ? std::string("Sense: words.")
                                                             : std::string();
    });
    terminal.backend.ShowMessage("Write Buffer> 03 0C 00. 02, 0000");
    terminal.backend.ShowMessage("Compare BIN and DRAM fail!");
    EXPECT_EQ(terminal.out.str(),
              "[Message]\nWrite Buffer> 03 0C 00. 02, 0000\nSense: words.\n[OK]\n"
              "[Message]\nCompare BIN and DRAM fail!\n[OK]\n");
}

}  // namespace
}  // namespace fwpak::ui::terminal
