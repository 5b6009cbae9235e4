// fwpak-cli flash as a script and a person rely on it: requests to end the program sent at
// chosen commands of a simulated flash, the trace as the commands happen and the files it
// refuses, the answers --yes gives and does not give, the rights asked for before the warning,
// the edition a flasher carries and the JSON result.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "CliRunner.h"

namespace fwpak::test {
namespace {

const char* const kInterrupted =
    "Interrupted: the drive's firmware was not changed; its memory holds a partial download, "
    "power-cycle or flash again.";
const char* const kHeldDuringBurn =
    "The request to stop waited for the burn to finish: a drive stopped while it burns its "
    "flash chip may not start again.";
// The burn of the first sample model's flasher (control 80), and the INQUIRY that follows it.
const char* const kBurnLine = "3B 05 01 00 00 00 00 00 00 80 00 00 | in 16 | 00 00 00 | ok";
const char* const kInquiryLine = "12 00 00 00 80 00 00 00 00 00 00 00 | in 128 | 00 00 00 | ok";

// The drive the first sample model takes (critical method: profile write, 32 image blocks,
// entry critical, 32 read-backs, the burn as the 35th WRITE BUFFER), with these extra keys.
std::string Machine(const std::string& revision, const std::string& faults = "",
                    const std::string& machineKeys = "") {
    return R"({"drives": [{"vendor": "NORDA", "product": "CDW-4816", "revision": ")" + revision +
           R"(", "flash_id": "37 8C 00 01", "faults": [)" + faults + "]}]" + machineKeys + "}";
}

std::string SignalAt(const std::string& opcode, int occurrence, const std::string& signal) {
    return R"({"opcode": ")" + opcode + R"(", "occurrence": )" + std::to_string(occurrence) +
           R"(, "signal": ")" + signal + R"("})";
}

class FlashSafety : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"Fwpak.INI", "A1B3.BIN", "B5A2.BIN"}) cli.CopySample(name);
        Build(0, "A1B3.BIN", FWPAK_TEMPLATE_PROGRAM);
    }

    void Build(int model, const std::string& image, const std::string& templateProgram) {
        const auto run = cli.Run({"build", "--db", "Fwpak.INI", "--model", std::to_string(model),
                                  "--image", image, "--template", templateProgram});
        ASSERT_EQ(run.exitCode, kDone) << run.out << run.err;
    }

    CliRun Flash(const std::string& machine, std::vector<std::string> more = {},
                 const std::string& flasher = "A1B3.EXE") {
        cli.WriteFile("machine.json", machine);
        std::vector<std::string> arguments = {"flash", flasher,   "--sim",    "machine.json",
                                              "--yes", "--trace", "trace.txt"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return cli.Run(arguments);
    }

    CliRunner cli;
};

// Before the burn, a request ends the run once the command under way returns: that command is
// the trace's last line, nothing follows it, no burn was sent and no phase is called failed.
TEST_F(FlashSafety, ARequestBeforeTheBurnStopsAtTheNextCommandAndExits6) {
    struct Case {
        std::string signal;
        std::string opcode;
        int occurrence;
        std::string lastLine;  // the command under way when the request came
    };
    const Case cases[] = {
        {"SIGINT", "1B", 1, "1B 00 00 00 03 00 00 00 00 00 00 00 | in 0 | 00 00 00 | ok"},
        {"SIGTERM", "3B", 10, "3B 05 01 02 00 00 00 40 00 00 00 00 | out 16384 | 00 00 00 | ok"},
        {"SIGHUP", "3C", 32, "3C 01 01 07 80 00 00 40 00 00 00 00 | in 16384 | 00 00 00 | ok"},
        {"SIGQUIT", "3B", 20, "3B 05 01 04 80 00 00 40 00 00 00 00 | out 16384 | 00 00 00 | ok"},
        // The last read-back: the burn would be next.
        {"SIGINT", "3C", 33, "3C 01 01 07 C0 00 00 40 00 00 00 00 | in 16384 | 00 00 00 | ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal + " at " + c.opcode + " #" + std::to_string(c.occurrence));
        const auto run = Flash(Machine("A150", SignalAt(c.opcode, c.occurrence, c.signal)));
        EXPECT_EQ(run.exitCode, kInterruptedBeforeBurn) << run.err;
        EXPECT_TRUE(Contains(run.err, std::string("[Message]\n") + kInterrupted + "\n[OK]\n"))
            << run.err;
        EXPECT_FALSE(Contains(run.err, "Fail"));
        EXPECT_FALSE(Contains(run.err, "Flash Completed."));
        const auto lines = cli.TraceLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.lastLine);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), kBurnLine), 0);
    }
}

// During the burn requests wait (a second one too, and SIGQUIT like the others): the burn
// returns, the drive list is refreshed, the run completes and says why it went on.
TEST_F(FlashSafety, RequestsDuringTheBurnWaitForItToReturn) {
    for (const std::string& faults :
         {SignalAt("3B", 35, "SIGINT") + ", " + SignalAt("3B", 35, "SIGTERM"),
          SignalAt("3B", 35, "SIGQUIT")}) {
        SCOPED_TRACE(faults);
        const auto run = Flash(Machine("A150", faults), {"--json"});
        EXPECT_EQ(run.exitCode, kDone) << run.err;
        const std::string burnPhase = "Don't turn off the system, Flash is in progress...\n";
        EXPECT_TRUE(Contains(run.err, burnPhase + kHeldDuringBurn + "\nFlash Completed.\n"))
            << run.err;
        const auto lines = cli.TraceLines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], kBurnLine);
        EXPECT_EQ(lines.back(), kInquiryLine);
        EXPECT_TRUE(Contains(run.out, R"("burn_sent": true,)")) << run.out;
    }
}

// From the drive list's first INQUIRY on, a request no longer ends the process: the run stops
// before the flash sends anything and the JSON result is written.
TEST_F(FlashSafety, RequestsDuringTheStartUpAreHeldAndTheJsonIsWritten) {
    for (const std::string signal : {"SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT"}) {
        for (const int occurrence : {1, 2}) {
            SCOPED_TRACE(signal + " at INQUIRY #" + std::to_string(occurrence));
            const auto run = Flash(Machine("A150", SignalAt("12", occurrence, signal)), {"--json"});
            EXPECT_EQ(run.exitCode, kInterruptedBeforeBurn) << run.err;
            EXPECT_TRUE(Contains(run.out, R"("status": "interrupted",)")) << run.out;
            EXPECT_TRUE(Contains(run.out, R"("burn_sent": false,)"));
            const auto lines = cli.TraceLines();
            ASSERT_FALSE(lines.empty());
            // Only the drive list's INQUIRYs: nothing of the flash was sent.
            EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.rfind("12 ", 0) == 0;
            })) << lines.back();
        }
    }
}

// A signal the run was started with ignored (nohup, a background job) asks for nothing: the
// flash completes as if it never came.
TEST_F(FlashSafety, ASignalIgnoredAtStartStaysIgnored) {
    cli.WriteFile("machine.json", Machine("A150", SignalAt("3B", 10, "SIGINT") + ", " +
                                                      SignalAt("3C", 3, "SIGHUP")));
    const auto run = cli.Run(
        {"flash", "A1B3.EXE", "--sim", "machine.json", "--yes", "--trace", "trace.txt", "--json"},
        "", "trap '' INT HUP; ");
    EXPECT_EQ(run.exitCode, kDone) << run.err;
    const auto lines = cli.TraceLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kBurnLine), 1);
}

// The trace is written as the commands return: a run that dies midway leaves every command
// before the one it died in.
TEST_F(FlashSafety, ARunThatDiesMidwayLeavesItsTrace) {
    const auto run = Flash(Machine("A150", SignalAt("3B", 10, "SIGABRT")));
    EXPECT_NE(run.exitCode, kDone);
    const auto lines = cli.TraceLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), kInquiryLine);
    EXPECT_EQ(lines.back(), "3B 05 01 01 C0 00 00 40 00 00 00 00 | out 16384 | 00 00 00 | ok");
}

// The trace never takes the place of a file the run reads, nor of any existing file but an
// earlier trace (or an empty file: nothing in it is lost). A refusal comes before anything is
// sent: the error stream holds only it (-v would show every command sent).
TEST_F(FlashSafety, TheTraceReplacesOnlyAnEarlierTraceOrNothing) {
    const std::string earlier = std::string(kInquiryLine) + "\n";
    cli.WriteFile("machine.json", Machine("A150"));
    cli.WriteFile("notes.txt", "my notes\n");
    cli.WriteFile("earlier.trace", earlier);
    cli.WriteFile("empty.txt", "");
    std::filesystem::create_symlink("A1B3.EXE", cli.Path("flasher-link"));
    const std::string flasher = cli.ReadFile("A1B3.EXE");
    const std::string machine = cli.ReadFile("machine.json");
    const std::string isTheFlasher =
        "it is the flasher being flashed (A1B3.EXE); the trace never replaces it";
    struct Case {
        std::string path;
        std::string refusal;  // empty: written
    };
    const Case cases[] = {
        {"A1B3.EXE", isTheFlasher},
        {"./A1B3.EXE", isTheFlasher},
        {"flasher-link", isTheFlasher},
        {"machine.json", "it is the simulated machine (machine.json); the trace never replaces it"},
        {"notes.txt",
         "an existing file that is not a trace; the trace replaces only an earlier trace: name "
         "a new file"},
        {"earlier.trace", ""},
        {"empty.txt", ""},
        {"new.trace", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto run = cli.Run({"flash", "A1B3.EXE", "--sim", "machine.json", "--yes", "-v",
                                  "--trace", c.path, "--json"});
        if (c.refusal.empty()) {
            EXPECT_EQ(run.exitCode, kDone) << run.err;
            EXPECT_EQ(cli.ReadFile(c.path).rfind(kInquiryLine, 0), 0u);
            EXPECT_TRUE(Contains(cli.ReadFile(c.path), kBurnLine));
            EXPECT_TRUE(Contains(run.out, R"("trace_complete": true)")) << run.out;
            continue;
        }
        EXPECT_EQ(run.exitCode, kBadInput);
        EXPECT_EQ(run.err,
                  "fwpak-cli: " + c.path + ": cannot write the trace: " + c.refusal + "\n");
        EXPECT_TRUE(Contains(run.out, R"("burn_sent": false,)")) << run.out;
        EXPECT_TRUE(Contains(run.out, R"("trace_complete": null)")) << run.out;
    }
    EXPECT_EQ(cli.ReadFile("A1B3.EXE"), flasher);
    EXPECT_EQ(cli.ReadFile("machine.json"), machine);
    EXPECT_EQ(cli.ReadFile("notes.txt"), "my notes\n");
    EXPECT_TRUE(std::filesystem::is_symlink(cli.Path("flasher-link")));
}

// A trace that could not be written whole (the file size limit stands for a full disk) says so
// in the JSON; the flash's own outcome is unchanged.
TEST_F(FlashSafety, ATraceCutShortIsNotCompleteInTheJson) {
    cli.WriteFile("machine.json", Machine("A150"));
    const auto run = cli.Run({"flash", "A1B3.EXE", "--sim", "machine.json", "--yes", "-q",
                              "--trace", "trace.txt", "--json"},
                             "", "ulimit -f 2; trap '' XFSZ; ");
    EXPECT_EQ(run.exitCode, kDone) << run.err;
    EXPECT_TRUE(Contains(run.out, R"("burn_sent": true,)")) << run.out;
    EXPECT_TRUE(Contains(run.out, R"("trace_complete": false)")) << run.out;
    EXPECT_TRUE(Contains(run.err, "fwpak-cli: trace.txt: the trace was not written whole\n"));
    EXPECT_FALSE(Contains(cli.ReadFile("trace.txt"), kBurnLine));
}

TEST_F(FlashSafety, TheTraceRefusesLinksOtherFilesAndASecondRun) {
    cli.WriteFile("precious", "keep me\n");
    std::filesystem::create_symlink("precious", cli.Path("link.txt"));
    ASSERT_EQ(::mkfifo(cli.Path("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(cli.Path("trace-dir"));
    cli.WriteFile("busy.txt", std::string(kInquiryLine) + "\n");
    const int held = ::open(cli.Path("busy.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);  // as a first run holds it

    cli.WriteFile("machine.json", Machine("A150"));
    const std::pair<std::string, std::string> cases[] = {
        {"link.txt", "a symbolic link (not followed)"},
        {"fifo", "not a regular file"},
        {"trace-dir", "Is a directory"},
        {"busy.txt", "in use by another program (locked)"},
    };
    for (const auto& [path, reason] : cases) {
        const auto run =
            cli.Run({"flash", "A1B3.EXE", "--sim", "machine.json", "--yes", "--trace", path});
        EXPECT_EQ(run.exitCode, kBadInput) << path;
        EXPECT_EQ(run.err, "fwpak-cli: " + path + ": cannot write the trace: " + reason + "\n");
        EXPECT_EQ(run.out, "");
    }
    ::close(held);
    EXPECT_EQ(cli.ReadFile("precious"), "keep me\n");
    EXPECT_EQ(cli.ReadFile("busy.txt"), std::string(kInquiryLine) + "\n");

    // Once the first run has let go, the file is taken and written anew.
    const auto run =
        cli.Run({"flash", "A1B3.EXE", "--sim", "machine.json", "--yes", "--trace", "busy.txt"});
    EXPECT_EQ(run.exitCode, kDone) << run.err;
    EXPECT_EQ(cli.ReadFile("busy.txt").rfind(kInquiryLine, 0), 0u);
}

// --yes answers the plain upgrade only; an older package or the same one needs its own flag.
TEST_F(FlashSafety, YesAnswersOnlyTheUpgradeUnlessOlderOrReinstallIsAllowed) {
    struct Case {
        std::string revision;
        std::vector<std::string> flags;
        int exitCode;
        std::string message;
    };
    const std::string older =
        "fwpak-cli: the package's firmware A1B3 is older than the drive's A1Z0; --yes does not "
        "answer that: add --allow-older to flash it\n";
    const std::string same =
        "fwpak-cli: the drive has the package's firmware A1B3 already; --yes does not answer "
        "that: add --allow-reinstall to flash it again\n";
    const Case cases[] = {
        {"A150", {}, kDone, ""},
        {"A1Z0", {}, kNothingDone, older},
        {"A1Z0", {"--allow-reinstall"}, kNothingDone, older},
        {"A1Z0", {"--allow-older"}, kDone, ""},
        {"A1B3", {}, kNothingDone, same},
        {"A1B3", {"--allow-older"}, kNothingDone, same},
        {"A1B3", {"--allow-reinstall"}, kDone, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revision + " " + testing::PrintToString(c.flags));
        const auto run = Flash(Machine(c.revision), c.flags);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        const auto lines = cli.TraceLines();
        const bool burnt = std::count(lines.begin(), lines.end(), kBurnLine) == 1;
        EXPECT_EQ(burnt, c.exitCode == kDone);
        if (c.exitCode != kDone) {
            EXPECT_TRUE(
                Contains(run.err, "Yes/No [No]? No (not answered beforehand)\n" + c.message))
                << run.err;
            EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.rfind("3B ", 0) == 0;
            }));
        }
    }
}

// Without the rights to write, nothing is asked or shown: the refusal says what to do.
TEST_F(FlashSafety, RightsAreCheckedBeforeTheWarning) {
    const auto run = Flash(Machine("A150", "", R"(, "write_rights": false)"));
    EXPECT_EQ(run.exitCode, kNotAllowed);
    EXPECT_EQ(run.err,
              "fwpak-cli: flashing needs the rights to send commands that change a drive: The "
              "simulated machine grants no rights to write.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(cli.Path("trace.txt")));
}

// A flasher follows the edition of the template it was written from; --edition only confirms.
TEST_F(FlashSafety, AFlasherFollowsItsTemplatesEdition) {
    const std::string c100 =
        R"({"drives": [{"vendor": "NORDA", "product": "CDW-5224", "revision": "C100"}]})";
    Build(1, "B5A2.BIN", FWPAK_TEMPLATE2_PROGRAM);
    EXPECT_TRUE(Contains(cli.Run({"info", "B5A2.EXE"}).out, "kind: flasher\nedition: 2\n"));
    for (const std::vector<std::string>& confirm :
         {std::vector<std::string>{}, std::vector<std::string>{"--edition", "2"}}) {
        const auto refused = Flash(c100, confirm, "B5A2.EXE");
        EXPECT_EQ(refused.exitCode, kNothingDone) << refused.err;
        EXPECT_TRUE(Contains(refused.err, "[Message]\nNOT support this drive !!!\n[OK]\n"));
    }
    const auto mismatch = Flash(c100, {"--edition", "1"}, "B5A2.EXE");
    EXPECT_EQ(mismatch.exitCode, kBadInput);
    EXPECT_EQ(mismatch.err,
              "fwpak-cli: B5A2.EXE: a flasher of edition 2; --edition 1 does not match it "
              "(without --edition the flasher's edition is followed)\n");

    // The same package written from the first edition's template completes; its firmware B5A2
    // is older than the drive's C100, which --yes alone does not answer, package for any
    // revision or not.
    Build(1, "B5A2.BIN", FWPAK_TEMPLATE_PROGRAM);
    EXPECT_TRUE(Contains(cli.Run({"info", "B5A2.EXE"}).out, "kind: flasher\nedition: 1\n"));
    const auto completed = Flash(c100, {"--allow-older"}, "B5A2.EXE");
    EXPECT_EQ(completed.exitCode, kDone) << completed.err;
    EXPECT_TRUE(Contains(completed.err, "Flash Completed.\n"));
}

// With --json the standard output is one JSON object, whatever the outcome; every text the
// user reads went to the error stream.
TEST_F(FlashSafety, JsonReportsTheOutcome) {
    const auto done = Flash(Machine("A150"), {"--json"});
    EXPECT_EQ(done.exitCode, kDone);
    EXPECT_EQ(done.out, R"({
  "schema_version": 1,
  "status": "done",
  "exit_code": 0,
  "device": "sim:D",
  "identity": "NORDA   CDW-4816        ",
  "revision_before": "A150",
  "revision_after": "A1B3",
  "method": "critical",
  "failed_phase": null,
  "burn_sent": true,
  "edition": 1,
  "message": "Flash Completed.",
  "sense": null,
  "allowed_by_flags": [],
  "trace_complete": true,
  "checksum": "absent",
  "signature": {
    "state": "unsigned",
    "signer": null
  }
}
)");
    EXPECT_TRUE(Contains(done.err, "Update Firmware A150 to A1B3 ?\nYes/No [No]? Yes\n"));

    const auto failed = Flash(
        Machine("A150", R"({"opcode": "3B", "occurrence": 5, "sense": "03 0C 00"})"), {"--json"});
    EXPECT_EQ(failed.exitCode, kFailed);
    EXPECT_TRUE(Contains(failed.out, R"("status": "failed",)"));
    EXPECT_TRUE(Contains(failed.out, R"("failed_phase": "Write BIN to drive's DRAM...",)"));
    EXPECT_TRUE(Contains(failed.out, R"("burn_sent": false,)"));
    EXPECT_TRUE(Contains(failed.out, R"("message": "Write Buffer> 03 0C 00)")) << failed.out;
    EXPECT_TRUE(Contains(
        failed.out, R"("sense": "Sense: MEDIUM ERROR, write error. Status: CHECK CONDITION.")"))
        << failed.out;

    const auto burn = Flash(
        Machine("A150", R"({"opcode": "3B", "occurrence": 35, "sense": "03 0C 00"})"), {"--json"});
    EXPECT_EQ(burn.exitCode, kBurnFailed);
    EXPECT_TRUE(Contains(
        burn.out, R"("failed_phase": "Don't turn off the system, Flash is in progress...",)"));
    EXPECT_TRUE(Contains(burn.out, R"("burn_sent": true,)"));
    EXPECT_TRUE(Contains(burn.err,
                         "fwpak-cli: the burn was sent and did not complete: the drive "
                         "may need recovery"));

    const auto interrupted = Flash(Machine("A150", SignalAt("3B", 3, "SIGINT")), {"--json"});
    EXPECT_EQ(interrupted.exitCode, kInterruptedBeforeBurn);
    EXPECT_TRUE(Contains(interrupted.out, R"("status": "interrupted",)"));
    EXPECT_TRUE(Contains(interrupted.out, std::string(R"("message": ")") + kInterrupted + "\""));

    const auto bad = cli.Run({"flash", "NONE.EXE", "--sim", "machine.json", "--yes", "--json"});
    EXPECT_EQ(bad.exitCode, kBadInput);
    EXPECT_TRUE(Contains(bad.out, R"("status": "bad-input",)"));
    EXPECT_TRUE(Contains(bad.out, R"("message": "NONE.EXE: No such file or directory")"));

    // Without --json nothing at all reaches the standard output.
    const auto plain = Flash(Machine("A150"));
    EXPECT_EQ(plain.exitCode, kDone);
    EXPECT_EQ(plain.out, "");
}

TEST_F(FlashSafety, BuildJsonNamesTheFlasher) {
    const auto run = cli.Run({"build", "--db", "Fwpak.INI", "--model", "1", "--image", "B5A2.BIN",
                              "--template", FWPAK_TEMPLATE_PROGRAM, "--json"});
    EXPECT_EQ(run.exitCode, kDone) << run.err;
    EXPECT_EQ(run.out,
              "{\n  \"schema_version\": 1,\n  \"status\": \"done\",\n  \"exit_code\": 0,\n  "
              "\"flasher\": \"" +
                  (cli.Directory() / "B5A2.EXE").string() +
                  "\",\n  \"message\": \"Build B5A2.EXE complete!\",\n  \"reason\": null,\n  "
                  "\"warnings\": []\n}\n");
    EXPECT_EQ(run.err, "Building B5A2.BIN  Please wait... \nBuild B5A2.EXE complete!\n");
}

}  // namespace
}  // namespace fwpak::test
