// fwpak-cli flash through a drive helper named with --helper: a stand-in helper (a shell script
// speaking the helper's frames) that lists /dev/null as its one drive and ends when asked to
// open it, and programs that are no helper at all. The drive is refused or lost before anything
// is sent: no trace is begun.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "CliRunner.h"

namespace fwpak::test {
namespace {

namespace fs = std::filesystem;

// Greets (protocol 2, may write, simulated drives: no power check), answers each scan with
// /dev/null as drive D, and ends at the first other request, unanswered.
const char* const kHelperEndingAtTheOpen = R"(#!/bin/bash
printf '\x03\x00\x00\x00\x80\x02\x03'
while true; do
  length=$(dd bs=1 count=4 status=none | od -An -tu4 | tr -d ' ')
  [ -n "$length" ] || exit 0
  type=$(dd bs=1 count=1 status=none | od -An -tx1 | tr -d ' ')
  [ "$length" -gt 1 ] && dd bs=1 count=$((length - 1)) status=none >/dev/null
  [ "$type" = 01 ] || exit 0
  printf '\x10\x00\x00\x00\x81\x01D\x00\x00\x00\x09/dev/null'
done
)";

class FlashHelper : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"Fwpak.INI", "A1B3.BIN"}) cli.CopySample(name);
        const auto built = cli.Run({"build", "--db", "Fwpak.INI", "--model", "0", "--image",
                                    "A1B3.BIN", "--template", FWPAK_TEMPLATE_PROGRAM});
        ASSERT_EQ(built.exitCode, kDone) << built.err;
        cli.WriteFile("helper", kHelperEndingAtTheOpen);
        fs::permissions(cli.Path("helper"), fs::perms::owner_all);
    }

    CliRun Flash(const std::string& device, const std::string& helper) {
        return cli.Run({"flash", "A1B3.EXE", "--device", device, "--helper", helper, "--yes",
                        "--trace", "trace.txt", "--json"});
    }

    CliRunner cli;
};

// The drive is reached (a link to it and a path with "." in it name the same device), then
// the helper ends: its own exit code and text, not the drive's refusal, and nothing sent.
TEST_F(FlashHelper, AHelperThatEndsBeforeTheFlashHasItsOwnExitCode) {
    fs::create_symlink("/dev/null", cli.Path("cdrom"));
    const std::string ended =
        "fwpak-cli: the drive helper ended before the flash began; nothing was sent to the "
        "drive: run fwpak-cli again\n";
    for (const std::string device : {"/dev/null", "/dev/./null", "cdrom"}) {
        SCOPED_TRACE(device);
        const auto run = Flash(device, "./helper");
        EXPECT_EQ(run.exitCode, 7);
        EXPECT_EQ(run.err, ended);
        EXPECT_TRUE(Contains(run.out, R"("status": "helper-ended",)")) << run.out;
        EXPECT_TRUE(Contains(run.out, R"("exit_code": 7,)"));
        EXPECT_TRUE(Contains(run.out, R"("burn_sent": false,)"));
        EXPECT_FALSE(fs::exists(cli.Path("trace.txt")));
    }
}

// A program that ends without greeting, or that cannot be started, is named as no helper.
// (One that never answers is given up after the hand-shake's time limit: the helper's own
// tests, with a short limit.)
TEST_F(FlashHelper, AProgramThatIsNoHelperIsNamed) {
    cli.WriteFile("not-a-helper", "#!/bin/sh\nexit 0\n");
    fs::permissions(cli.Path("not-a-helper"), fs::perms::owner_all);
    for (const std::string program : {"./not-a-helper", "./absent-helper"}) {
        SCOPED_TRACE(program);
        const auto run = Flash("/dev/null", program);
        EXPECT_EQ(run.exitCode, kFailed);
        EXPECT_EQ(run.err, "fwpak-cli: " + program +
                               " is not a Fwpak drive helper: it did not start, or did not greet "
                               "as one of this version\n");
        EXPECT_FALSE(fs::exists(cli.Path("trace.txt")));
    }
}

}  // namespace
}  // namespace fwpak::test
