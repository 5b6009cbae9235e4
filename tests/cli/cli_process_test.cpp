// fwpak-cli as a user or a script runs it: arguments in, texts and an exit code out.
#include <gtest/gtest.h>

#include "CliRunner.h"

namespace fwpak::test {
namespace {

constexpr int kDone = 0;
constexpr int kBadInput = 2;

const char* const kTwoDrives = R"({"drives": [
    {"vendor": "NORDA", "product": "CDW-4816", "revision": "A150", "flash_id": "37 8C 00 01"},
    {"vendor": "OTHERCO", "product": "DVD-RW 9000", "revision": "1.00"}]})";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CliProcess : public ::testing::Test {
  protected:
    CliRunner cli;
};

TEST_F(CliProcess, DrivesListsTheSimulatedMachineOneDeviceLineEach) {
    cli.WriteFile("machine.json", kTwoDrives);
    const auto run = cli.Run({"drives", "--sim", "machine.json"});
    EXPECT_EQ(run.exitCode, kDone) << run.err;
    EXPECT_EQ(run.out,
              "sim:D  0-0-0 D: NORDA   CDW-4816        A150\n"
              "sim:E  0-0-0 E: OTHERCO DVD-RW 9000     1.00\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(CliProcess, DrivesAsJson) {
    cli.WriteFile("machine.json", kTwoDrives);
    const auto run = cli.Run({"drives", "--sim", "machine.json", "--json"});
    EXPECT_EQ(run.exitCode, kDone) << run.err;
    EXPECT_EQ(run.out, R"([
  {
    "line": "0-0-0 D: NORDA   CDW-4816        A150",
    "path": "sim:D",
    "product_id": "NORDA   CDW-4816        ",
    "revision": "A150"
  },
  {
    "line": "0-0-0 E: OTHERCO DVD-RW 9000     1.00",
    "path": "sim:E",
    "product_id": "OTHERCO DVD-RW 9000     ",
    "revision": "1.00"
  }
]
)");
}

TEST_F(CliProcess, AMachineFileThatCannotBeReadIsBadInputWithTheReason) {
    cli.WriteFile("broken.json", R"({"drives": [{"vendor": "NORDA", "product": "CDW-4816"}]})");
    cli.WriteFile("syntax.json", R"({"drives": [)");
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const Case cases[] = {
        {{"drives", "--sim", "missing.json"},
         "fwpak-cli: missing.json: No such file or directory\n"},
        {{"drives", "--sim", "broken.json"},
         "fwpak-cli: broken.json: drives[0]: missing key \"revision\"\n"},
        {{"drives", "--sim", "syntax.json", "--json"},
         "fwpak-cli: syntax.json: not valid JSON: parse error at line 1, column 13: syntax error "
         "while parsing value - unexpected end of input; expected '[', '{', or a literal\n"},
    };
    for (const auto& c : cases) {
        const auto run = cli.Run(c.arguments);
        EXPECT_EQ(run.exitCode, kBadInput) << c.arguments.back();
        EXPECT_EQ(run.err, c.error);
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(CliProcess, InfoTellsATemplateFromAnImage) {
    const auto templateRun = cli.Run({"info", FWPAK_TEMPLATE_PROGRAM});
    EXPECT_EQ(templateRun.exitCode, kDone) << templateRun.err;
    EXPECT_EQ(templateRun.out, "kind: template\n");
    // fwpak-cli carries a template region of its own.
    EXPECT_EQ(cli.Run({"info", FWPAK_CLI_PROGRAM, "--json"}).out,
              "{\n  \"kind\": \"template\"\n}\n");

    cli.WriteFile("blank.bin", std::string(1000, '\xFF'));
    const auto image = cli.Run({"info", "blank.bin", "--json"});
    EXPECT_EQ(image.exitCode, kDone) << image.err;
    EXPECT_EQ(image.out, R"({
  "kind": "image",
  "image_size": 1000,
  "method": "plain",
  "marker_offset": null
}
)");
}

TEST_F(CliProcess, InfoOfAMissingFileIsBadInput) {
    const auto run = cli.Run({"info", "nothing.exe"});
    EXPECT_EQ(run.exitCode, kBadInput);
    EXPECT_EQ(run.err, "fwpak-cli: nothing.exe: No such file or directory\n");
}

TEST_F(CliProcess, BadUsageExitsWith2AndHelpWith0) {
    const std::vector<std::vector<std::string>> usages = {
        {},
        {"frobnicate"},
        {"drives", "--bogus"},
        {"info"},
        {"build", "--db", "x.ini", "--image", "a.bin"},
        {"build", "--db", "x.ini", "--model", "one", "--image", "a.bin"},
        {"flash", "A1B3.EXE"},
        {"flash", "A1B3.EXE", "--device", "/dev/sr0", "--sim", "m.json"},
        {"flash", "A1B3.EXE", "--sim", "m.json", "--edition", "3"},
    };
    for (const auto& arguments : usages) {
        const auto run = cli.Run(arguments);
        EXPECT_EQ(run.exitCode, kBadInput) << testing::PrintToString(arguments);
        EXPECT_FALSE(run.err.empty());
    }
    const auto help = cli.Run({"--help"});
    EXPECT_EQ(help.exitCode, kDone);
    for (const char* command : {"drives", "info", "models", "build", "flash", "demo"}) {
        EXPECT_TRUE(Contains(help.out, command)) << command;
    }
}

TEST_F(CliProcess, FlashRefusesToStartWithoutATerminalUnlessAnsweredBeforehand) {
    cli.WriteFile("machine.json", kTwoDrives);
    const auto run = cli.Run({"flash", FWPAK_TEMPLATE_PROGRAM, "--sim", "machine.json"}, "y\ny\n");
    EXPECT_EQ(run.exitCode, kBadInput);
    EXPECT_EQ(run.err,
              "fwpak-cli: flash asks its questions on the terminal; with no terminal, answer "
              "them beforehand with --yes\n");
    EXPECT_EQ(run.out, "");
}

TEST_F(CliProcess, FlashRefusesFilesThatHoldNoPackage) {
    cli.WriteFile("machine.json", kTwoDrives);
    cli.WriteFile("A1B3.BIN", std::string(4096, '\0'));
    struct Case {
        std::string file;
        std::string error;
    };
    const Case cases[] = {
        {"A1B3.BIN",
         "fwpak-cli: A1B3.BIN: not a flasher (no package region of this build in it); build one "
         "with fwpak-cli build\n"},
        {FWPAK_TEMPLATE_PROGRAM, std::string("fwpak-cli: ") + FWPAK_TEMPLATE_PROGRAM +
                                     ": a template holds no package; build a flasher from it "
                                     "with fwpak-cli build\n"},
        {"none.EXE", "fwpak-cli: none.EXE: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const auto run = cli.Run({"flash", c.file, "--sim", "machine.json", "--yes"});
        EXPECT_EQ(run.exitCode, kBadInput) << c.file;
        EXPECT_EQ(run.err, c.error);
    }
}

}  // namespace
}  // namespace fwpak::test
