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

}  // namespace
}  // namespace fwpak::ui::terminal
