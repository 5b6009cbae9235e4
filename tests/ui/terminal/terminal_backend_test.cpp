#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "common/TerminalText.h"
#include "tests/support/FakePlatform.h"
#include "ui/Application.h"
#include "ui/FlashFormLayout.h"
#include "ui/terminal/TerminalBackend.h"
#include "ui/terminal/TerminalLoop.h"

namespace fwpak::ui::terminal {
namespace {

const std::string kRestartQuestion =
    "The system needs to be restarted for the changes to take effect ?";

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
                                          Icon::Question, Buttons::YesNo, Question::Plain),
              Answer::Yes);
    EXPECT_EQ(terminal.backend.MessageBox("Again?", "Title", Icon::Warning, Buttons::YesNo,
                                          Question::Plain),
              Answer::No);
    EXPECT_TRUE(terminal.backend.Declined());
    // Nothing more was typed: the question is answered No, and the user is told so.
    EXPECT_EQ(
        terminal.backend.MessageBox("Third?", "", Icon::Question, Buttons::YesNo, Question::Plain),
        Answer::No);
    EXPECT_EQ(terminal.out.str(),
              "[Question] Title\n\nUpdate Firmware A150 to A1B3 ?\nYes/No [No]? "
              "[Warning] Title\nAgain?\nYes/No [No]? "
              "[Question]\nThird?\nYes/No [No]? \nNot confirmed: nothing was sent to the drive.\n");
    EXPECT_EQ(terminal.backend.QuestionsAsked(), 3);
}

// The usual answers in any case and with blanks around them; anything else is asked again;
// Enter and the end of the input are No and say so, except for the restart question.
TEST(TerminalBackend, AsksAgainUntilTheAnswerIsYesOrNo) {
    const std::string prompt = "Yes/No [No]? ";
    const std::string again = "Please answer yes or no.\n";
    const std::string notConfirmed = "Not confirmed: nothing was sent to the drive.\n";
    struct Case {
        std::string typed;
        Answer answer;
        std::string shown;  // after the box
        bool restart = false;
    };
    const Case cases[] = {
        {"YES\n", Answer::Yes, prompt},
        {"  y \n", Answer::Yes, prompt},
        {"No\n", Answer::No, prompt},
        {"N\n", Answer::No, prompt},
        {"maybe\nyess\nyes\n", Answer::Yes, prompt + again + prompt + again + prompt},
        {"\n", Answer::No, prompt + notConfirmed},
        {"", Answer::No, prompt + "\n" + notConfirmed},
        {"?\n", Answer::No, prompt + again + prompt + "\n" + notConfirmed},
        {"\n", Answer::No, prompt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed));
        TerminalOptions options{false, true, false};
        options.restartAnswersNo = false;
        Terminal terminal(options, c.typed);
        const std::string question = c.restart ? kRestartQuestion : "Go?";
        EXPECT_EQ(terminal.backend.MessageBox(question, "", Icon::Question, Buttons::YesNo,
                                              c.restart ? Question::Restart : Question::Plain),
                  c.answer);
        EXPECT_EQ(terminal.out.str(), "[Question]\n" + question + "\n" + c.shown);
    }
}

// Asked on another terminal (the controlling one), the box and the answer are shown there; the
// output keeps the box and the answer given.
TEST(TerminalBackend, AsksOnTheTerminalItIsGiven) {
    Terminal terminal({false, true, false});
    std::ostringstream tty;
    std::istringstream typed("what\ny\n");
    terminal.backend.AskOn(tty, typed);
    EXPECT_EQ(
        terminal.backend.MessageBox("Go?", "T", Icon::Question, Buttons::YesNo, Question::Plain),
        Answer::Yes);
    EXPECT_EQ(tty.str(), "[Question] T\nGo?\nYes/No [No]? Please answer yes or no.\nYes/No [No]? ");
    EXPECT_EQ(terminal.out.str(), "[Question] T\nGo?\nYes/No [No]? Yes\n");
}

TEST(TerminalBackend, YesBeforehandAnswersEverythingButTheRestart) {
    Terminal terminal({true, true, false});
    EXPECT_EQ(terminal.backend.MessageBox("\nWARNING:\n", "T", Icon::Warning, Buttons::YesNo,
                                          Question::Plain),
              Answer::Yes);
    EXPECT_EQ(terminal.backend.MessageBox(kRestartQuestion, "T", Icon::Question, Buttons::YesNo,
                                          Question::Restart),
              Answer::No);
    EXPECT_FALSE(terminal.backend.Declined());
    EXPECT_NE(terminal.out.str().find("Yes/No [No]? No (this tool never restarts the machine)\n"),
              std::string::npos);
}

// A yes given beforehand follows what the box asks, whatever its text or icon says: a restart
// offer worded otherwise is still answered No, a plain question that reads like the restart
// offer or the not-newer warning is answered Yes, and an older or the same firmware is refused
// unless its own permission was given.
TEST(TerminalBackend, YesBeforehandFollowsWhatTheBoxAsksNotItsText) {
    const std::string notNewer =
        "\nWARNING !!!\n\nYour drive Firmware A150 is aready the most updated !\n";
    const std::string yes = "Yes";
    const std::string neverRestarts = "No (this tool never restarts the machine)";
    const std::string notAnswered = "No (not answered beforehand)";
    struct Case {
        std::string text;
        Icon icon;
        Question question;
        bool allowOlder;
        bool allowReinstall;
        Answer answer;
        RefusedWarning refused;
        std::string said;
    };
    const Case cases[] = {
        {"Restart now?", Icon::Question, Question::Restart, true, true, Answer::No,
         RefusedWarning::None, neverRestarts},
        {"", Icon::None, Question::Restart, true, true, Answer::No, RefusedWarning::None,
         neverRestarts},
        {kRestartQuestion, Icon::Question, Question::Plain, false, false, Answer::Yes,
         RefusedWarning::None, yes},
        {"\n" + kRestartQuestion + "\n", Icon::Question, Question::Restart, false, false,
         Answer::No, RefusedWarning::None, neverRestarts},
        {notNewer, Icon::Warning, Question::Plain, false, false, Answer::Yes, RefusedWarning::None,
         yes},
        {"Update?", Icon::Question, Question::OlderFirmware, false, true, Answer::No,
         RefusedWarning::Older, notAnswered},
        {notNewer, Icon::Question, Question::OlderFirmware, false, true, Answer::No,
         RefusedWarning::Older, notAnswered},
        {notNewer, Icon::Warning, Question::OlderFirmware, true, false, Answer::Yes,
         RefusedWarning::None, yes},
        {"Update?", Icon::Warning, Question::SameFirmware, true, false, Answer::No,
         RefusedWarning::Reinstall, notAnswered},
        {notNewer, Icon::Question, Question::SameFirmware, false, true, Answer::Yes,
         RefusedWarning::None, yes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " question " +
                     std::to_string(static_cast<int>(c.question)));
        TerminalOptions options{true, true, false};
        options.allowOlder = c.allowOlder;
        options.allowReinstall = c.allowReinstall;
        Terminal terminal(options);
        EXPECT_EQ(terminal.backend.MessageBox(c.text, "T", c.icon, Buttons::YesNo, c.question),
                  c.answer);
        EXPECT_EQ(terminal.backend.Refused(), c.refused);
        EXPECT_EQ(terminal.backend.Declined(), c.refused != RefusedWarning::None);
        const std::string out = terminal.out.str();
        EXPECT_EQ(out.substr(out.rfind("Yes/No [No]? ")), "Yes/No [No]? " + c.said + "\n");
    }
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
                                "T\x1b[2J", Icon::Error, Buttons::Ok, Question::Plain);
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

// The bar is as wide as the terminal allows, one column short of its width so that a redraw
// never wraps; the width is asked again before each redraw (the terminal may be resized); a
// width not known keeps the full bar; output that is not a terminal gets a line per tenth.
TEST(TerminalBackend, FitsTheBarToTheTerminalsWidth) {
    struct Case {
        std::string name;
        std::vector<int> columns;  // the width before each redraw; empty: not a terminal
        std::string expected;
    };
    const std::string full50 = "[" + std::string(20, '#') + std::string(20, ' ') + "] 50%";
    const std::string full100 = "[" + std::string(40, '#') + "] 100%";
    const Case cases[] = {
        {"80 columns: the full bar", {80, 80}, "\r" + full50 + "\r" + full100},
        {"width not known", {0, 0}, "\r" + full50 + "\r" + full100},
        {"40 columns",
         {40, 40},
         "\r[################                ] 50%\r[################################] 100%"},
        {"20 columns", {20, 20}, "\r[######      ] 50%\r[############] 100%"},
        {"9 columns: one cell", {9, 9}, "\r[ ] 50%\r[#] 100%"},
        {"4 columns: the percentage only", {4, 4}, "\r50%\r   "},
        {"resized from 80 to 20 columns: blanks stop before the edge",
         {80, 20},
         "\r" + full50 + "\r[############] 100%"},
        {"resized from 20 to 40 columns",
         {20, 40},
         "\r[######      ] 50%\r[################################] 100%"},
    };
    platform::FakePlatform platform;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t redraw = 0;
        TerminalOptions options{true, true, true};
        options.columns = [&] { return c.columns[std::min(redraw, c.columns.size() - 1)]; };
        Terminal terminal(options);
        FlashFormControls controls(terminal.backend, platform);
        controls.ProgressBar.SetMax(4);
        controls.ProgressBar.SetPosition(2);
        redraw = 1;
        controls.ProgressBar.SetPosition(4);
        EXPECT_EQ(terminal.out.str(), c.expected);
    }
}

// The seconds a burn has run stand beside the bar, which narrows so that both still fit.
TEST(TerminalBackend, ShowsTheSecondsOfALongCommandBesideTheBar) {
    struct Case {
        std::string name;
        int columns;
        std::string expected;
    };
    const std::string full50 = "[" + std::string(20, '#') + std::string(20, ' ') + "] 50%";
    const Case cases[] = {
        {"width not known", 0,
         "\r" + full50 + "\r" + full50 + " 12 s" + "\r" + full50 + std::string(5, ' ')},
        {"20 columns", 20, "\r[######      ] 50%\r[###    ] 50% 12 s\r[######      ] 50%"},
    };
    platform::FakePlatform platform;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalOptions options{true, true, true};
        options.columns = [&] { return c.columns; };
        Terminal terminal(options);
        FlashFormControls controls(terminal.backend, platform);
        controls.ProgressBar.SetMax(4);
        controls.ProgressBar.SetPosition(2);
        terminal.backend.ShowElapsed(12);
        terminal.backend.ShowElapsed(-1);
        EXPECT_EQ(terminal.out.str(), c.expected);
    }
}

TEST(TerminalBackend, PrintsALinePerTenthWhenTheOutputIsNotATerminal) {
    platform::FakePlatform platform;
    TerminalOptions options{true, true, false};
    options.progressLines = true;
    options.columns = [] { return 20; };  // not asked: lines are never redrawn
    Terminal terminal(options);
    FlashFormControls controls(terminal.backend, platform);
    controls.ProgressBar.SetMax(100);
    for (const int position : {1, 5, 9, 10, 14, 25, 26, 99, 100, 100}) {
        controls.ProgressBar.SetPosition(position);
    }
    // A new phase starts its bar again from the start.
    controls.ProgressBar.SetPosition(0);
    controls.ProgressBar.SetPosition(30);
    const auto line = [](int percent) {
        const std::size_t filled = static_cast<std::size_t>(percent * 40 / 100);
        return "[" + std::string(filled, '#') + std::string(40 - filled, ' ') + "] " +
               std::to_string(percent) + "%\n";
    };
    EXPECT_EQ(terminal.out.str(), line(10) + line(25) + line(99) + line(100) + line(30));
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

// C1 controls are masked as a raw byte and as a UTF-8 character; every other UTF-8 character
// passes whole. A single-line field shows its line feeds as '?' too; a text of several lines
// keeps them.
TEST(TerminalText, MasksC1ControlsAndLineBreaksOfSingleLineFields) {
    struct Case {
        std::string text;
        std::string multiLine;
        std::string singleLine;
    };
    const Case cases[] = {
        {"plain A150", "plain A150", "plain A150"},
        {"a\nFlash Completed.\n", "a\nFlash Completed.\n", "a?Flash Completed.?"},
        {"a\r\tb\x1b[2J\x7f", "a?\tb?[2J?", "a?\tb?[2J?"},
        // Raw C1: CSI, NEL, and both ends of the range; 0xA0 and above are printable bytes.
        {"x\x9b"
         "31m\x85y\x80\x9f\xa0\xff",
         "x?31m?y??\xa0\xff", "x?31m?y??\xa0\xff"},
        // U+009B, U+0085 and U+0080 as UTF-8: one '?' for each character.
        {"x\xc2\x9b"
         "31m\xc2\x85\xc2\x80",
         "x?31m??", "x?31m??"},
        // U+00A0, U+00E9, U+20AC, U+1F600 carry continuation bytes 0x80-0x9F and stay whole.
        {"\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
         "\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
         "\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        // Cut or malformed sequences: the lead byte stays, its stray C1 continuation does not.
        {"\xe2\x82", "\xe2?", "\xe2?"},
        {"\xc0\x9b\xed\xa0\x80", "\xc0?\xed\xa0?", "\xc0?\xed\xa0?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::TerminalSafe(c.text), c.multiLine) << ::testing::PrintToString(c.text);
        EXPECT_EQ(text::TerminalSafeLine(c.text), c.singleLine) << ::testing::PrintToString(c.text);
    }
    EXPECT_EQ(text::OneLine("CDW\nFlash Completed.\r\x0b\x0c\x9b"), "CDW?Flash Completed.???\x9b");
}

// The caption, the label and the drive list are single-line fields.
TEST(TerminalLoop, ShowsTheWindowsFieldsOnOneLineEach) {
    std::ostringstream out;
    std::istringstream in;
    TerminalBackend backend(out, in, {true, true, false});
    platform::FakePlatform platform;
    FlashFormControls controls(backend, platform);
    controls.FlashButton.SetEnabled(false);
    controls.Form.SetCaption("NORDA\nFlash Completed.");
    controls.SelectDriveLabel.SetCaption(
        "Select\x9b"
        "2J");
    controls.ComboBox.Add("0-0-0 D: NORDA\nFlash Completed.");
    Application application(backend);
    TerminalLoop loop(out, backend, false);
    loop.Run(controls, application);
    EXPECT_EQ(out.str(),
              "\nNORDA?Flash Completed.\nSelect?2J\n    0-0-0 D: NORDA?Flash Completed.\n\n");
}

}  // namespace
}  // namespace fwpak::ui::terminal
