// fwpak-cli flash --dry-run: the whole decision of a flash, run for real up to the flash's first
// command, which is never sent. The drive hears only the drive list's commands; a flash that
// would go ahead is told ("would flash sim:D from A150 to A1B3", exit 0), and every refusal
// comes with the same words and exit code as the flash itself gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace fwpak::test {
namespace {

// The first sample model takes NORDA CDW-4816 (critical method); 37 8C is its chip.
std::string Machine(const std::string& revision, const std::string& more = "") {
    return R"({"drives": [{"vendor": "NORDA", "product": "CDW-4816", "revision": ")" + revision +
           R"(", "flash_id": "37 8C 00 01"}])" + more + "}";
}

class DryRun : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"Fwpak.INI", "A1B3.BIN"}) cli.CopySample(name);
        cli.WriteFile("Any.INI",
                      "[MODEL00]\nModel=CDW-4816\nInquiry=--\nFW-Range=A100-A1ZZ\n"
                      "BINMask=A1*.BIN\nVendor=NORDA\nNote=RELEASE\n");
        cli.WriteFile("A1S1.BIN", cli.ReadFile("A1B3.BIN").substr(0, 100000));
        std::filesystem::create_directories(cli.Path("any"));
        Build({"--db", "Fwpak.INI", "--image", "A1B3.BIN"});                    // A1B3.EXE
        Build({"--db", "Fwpak.INI", "--image", "A1S1.BIN", "--any-size"});      // A1S1.EXE
        Build({"--db", "Any.INI", "--image", "A1B3.BIN", "--out-dir", "any"});  // any/A1B3.EXE
    }

    void Build(std::vector<std::string> more) {
        std::vector<std::string> arguments = {"build", "--model", "0", "--template",
                                              FWPAK_TEMPLATE_PROGRAM};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const auto run = cli.Run(arguments);
        ASSERT_EQ(run.exitCode, kDone) << run.out << run.err;
    }

    std::vector<std::string> Lines(const std::string& name) const {
        std::vector<std::string> lines;
        std::string text = cli.ReadFile(name);
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return lines;
    }

    CliRunner cli;
};

TEST_F(DryRun, SendsOnlyTheDriveListsCommandsAndTellsWhatItWouldFlash) {
    cli.WriteFile("machine.json", Machine("A150"));
    // The flash itself, for the commands it sends before its first START STOP UNIT.
    const auto flash =
        cli.Run({"flash", "A1B3.EXE", "--sim", "machine.json", "--yes", "--trace", "flash.txt"});
    ASSERT_EQ(flash.exitCode, kDone) << flash.err;
    std::vector<std::string> listed;
    for (const std::string& line : Lines("flash.txt")) {
        if (line.rfind("1B ", 0) == 0) break;
        listed.push_back(line);
    }
    ASSERT_FALSE(listed.empty());

    // No --yes and no terminal: the dry run asks nothing.
    const auto dry = cli.Run({"flash", "A1B3.EXE", "--sim", "machine.json", "--dry-run", "--trace",
                              "dry.txt", "--json"});
    EXPECT_EQ(dry.exitCode, kDone) << dry.err;
    EXPECT_EQ(Lines("dry.txt"), listed);
    EXPECT_TRUE(Contains(dry.err, "Update Firmware A150 to A1B3 ?")) << dry.err;
    EXPECT_TRUE(Contains(dry.err, "would flash sim:D from A150 to A1B3\n")) << dry.err;
    // Nothing of the flash is shown: no phase, no interruption, no completion.
    EXPECT_FALSE(Contains(dry.err, "Interrupted")) << dry.err;
    EXPECT_FALSE(Contains(dry.err, "Flash Completed")) << dry.err;
    EXPECT_FALSE(Contains(dry.err, "Download")) << dry.err;
    EXPECT_TRUE(Contains(dry.out, R"("status": "would-flash")")) << dry.out;
    EXPECT_TRUE(Contains(dry.out, R"("exit_code": 0)")) << dry.out;
    EXPECT_TRUE(Contains(dry.out, R"("burn_sent": false)")) << dry.out;
    EXPECT_TRUE(Contains(dry.out, R"("revision_before": "A150")")) << dry.out;
    EXPECT_TRUE(Contains(dry.out, R"("message": "would flash sim:D from A150 to A1B3")"))
        << dry.out;
}

// Each case runs twice, as the flash (--yes) and as the dry run: the same exit code, and the
// same words on the error stream.
TEST_F(DryRun, RefusesWhatTheFlashRefusesWithItsWordsAndExitCode) {
    struct Case {
        const char* name;
        std::string machine;
        std::string flasher;
        std::vector<std::string> more;
        int exitCode;
    };
    const Case cases[] = {
        {"an older package", Machine("A1C0"), "A1B3.EXE", {}, kNothingDone},
        {"the drive's own firmware", Machine("A1B3"), "A1B3.EXE", {}, kNothingDone},
        {"no rights to write",
         Machine("A150", R"(, "write_rights": false)"),
         "A1B3.EXE",
         {},
         kNotAllowed},
        {"no eligible drive", Machine("B100"), "A1B3.EXE", {}, kNothingDone},
        {"a package for any drive", Machine("A150"), "any/A1B3.EXE", {}, kNothingDone},
        {"a short image", Machine("A150"), "A1S1.EXE", {}, kNothingDone},
        {"another edition", Machine("A150"), "A1B3.EXE", {"--edition", "2"}, kBadInput},
        {"no flasher", Machine("A150"), "NONE.EXE", {}, kBadInput},
        {"an unreadable trace path",
         Machine("A150"),
         "A1B3.EXE",
         {"--trace", "no/such/t.txt"},
         kBadInput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cli.WriteFile("machine.json", c.machine);
        std::vector<std::string> arguments = {"flash", c.flasher, "--sim", "machine.json"};
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        std::vector<std::string> asFlash = arguments;
        asFlash.push_back("--yes");
        std::vector<std::string> asDryRun = arguments;
        asDryRun.push_back("--dry-run");
        const auto flash = cli.Run(asFlash);
        const auto dry = cli.Run(asDryRun);
        EXPECT_EQ(flash.exitCode, c.exitCode) << flash.err;
        EXPECT_EQ(dry.exitCode, c.exitCode) << dry.err;
        EXPECT_EQ(dry.err, flash.err);
    }
}

// The flags that let a flash through let the dry run through alike.
TEST_F(DryRun, WouldFlashWhatTheFlagsAllow) {
    struct Case {
        const char* name;
        std::string machine;
        std::string flasher;
        std::vector<std::string> flags;
        std::string wouldFlash;
    };
    const Case cases[] = {
        {"older", Machine("A1C0"), "A1B3.EXE", {"--allow-older"}, "from A1C0 to A1B3"},
        {"the same", Machine("A1B3"), "A1B3.EXE", {"--allow-reinstall"}, "from A1B3 to A1B3"},
        {"any drive", Machine("A150"), "any/A1B3.EXE", {"--allow-any-drive"}, "from A150 to A1B3"},
        {"short image", Machine("A150"), "A1S1.EXE", {"--allow-short-image"}, "from A150 to A1S1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cli.WriteFile("machine.json", c.machine);
        std::vector<std::string> arguments = {"flash",        c.flasher,   "--sim",
                                              "machine.json", "--dry-run", "--json"};
        arguments.insert(arguments.end(), c.flags.begin(), c.flags.end());
        const auto dry = cli.Run(arguments);
        EXPECT_EQ(dry.exitCode, kDone) << dry.err;
        EXPECT_TRUE(Contains(dry.err, "would flash sim:D " + c.wouldFlash)) << dry.err;
        EXPECT_TRUE(Contains(dry.out, R"("status": "would-flash")")) << dry.out;
    }
}

}  // namespace
}  // namespace fwpak::test
