// fwpak-cli when something is off: a kept directory that holds files, a demo ended midway, a
// full disk, a wrong --device, questions with the error stream in a file, a mistyped command,
// files that cannot be written. Each says what is wrong, with the system's reason, and leaves
// the user's files and drives as they were.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "CliRunner.h"

namespace fwpak::test {
namespace {

namespace fs = std::filesystem;

// Files at most this many 512-byte blocks long may be written: a sample image is 1024 blocks.
const char* const kSmallFileLimit = "ulimit -f 200; trap '' XFSZ; ";

const char* const kOneDrive = R"({"drives": [{"vendor": "NORDA", "product": "CDW-4816",
    "revision": "A150", "flash_id": "37 8C 00 01"}]})";

// The names left in `directory` that begin with `prefix`.
std::vector<std::string> Left(const fs::path& directory, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
}

class OffPaths : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"Fwpak.INI", "A1B3.BIN"}) cli.CopySample(name);
        fs::create_directory(cli.Path("tmp"));
    }

    // Runs a shell command line in the scratch directory, with no controlling terminal;
    // FWPAK is the program, TMPDIR the scratch directory's tmp. The exit code of the line.
    int Shell(const std::string& line) const {
        const std::string command = "cd " + CliRunner::ShellQuoted(cli.Directory().string()) +
                                    " && FWPAK=" + CliRunner::ShellQuoted(FWPAK_CLI_PROGRAM) +
                                    " TMPDIR=\"$PWD/tmp\" setsid -w sh -c " +
                                    CliRunner::ShellQuoted(line) + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    CliRun Build(const std::string& outDir, const std::string& shellBefore = "") const {
        return cli.Run({"build", "--db", "Fwpak.INI", "--model", "0", "--image", "A1B3.BIN",
                        "--template", FWPAK_TEMPLATE_PROGRAM, "--out-dir", outDir},
                       "", shellBefore);
    }

    CliRunner cli;
};

// A kept directory that holds anything is refused, naming a file of the demo's when one is
// there; the user's file keeps its content and nothing is added.
TEST_F(OffPaths, DemoKeepsItsFilesOnlyInANewOrEmptyDirectory) {
    struct Case {
        std::vector<std::string> present;
        std::string named;
    };
    const Case cases[] = {
        {{"A1B3.BIN", "Fwpak.INI"}, "A1B3.BIN"},
        {{"notes.txt", "Fwpak.INI"}, "Fwpak.INI"},
        {{"notes.txt"}, "notes.txt"},
        {{"A1B3.EXE"}, "A1B3.EXE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        fs::remove_all(cli.Path("kept"));
        fs::create_directory(cli.Path("kept"));
        for (const auto& name : c.present) cli.WriteFile("kept/" + name, "the user's own");
        const auto run = cli.Run({"demo", "--keep", "kept"});
        EXPECT_EQ(run.exitCode, kBadInput);
        EXPECT_EQ(run.err, "fwpak-cli: kept: not empty: it holds " + c.named +
                               "; the demo keeps its files only in a new or empty directory\n");
        for (const auto& name : c.present) {
            EXPECT_EQ(cli.ReadFile("kept/" + name), "the user's own") << name;
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(cli.Path("kept")), {}),
                  static_cast<long>(c.present.size()));
    }
    // An empty directory is taken.
    fs::remove_all(cli.Path("kept"));
    fs::create_directory(cli.Path("kept"));
    EXPECT_EQ(cli.Run({"demo", "--keep", "kept"}).exitCode, kDone);
}

// The scratch directory goes however the demo ends: its output closed after the first bytes,
// or a termination request while it runs.
TEST_F(OffPaths, DemoRemovesItsScratchDirectoryOnEveryExit) {
    EXPECT_EQ(Shell("\"$FWPAK\" demo | head -c 10"), 0);
    EXPECT_TRUE(Left(cli.Path("tmp"), "fwpak-demo-").empty());

    // The request comes once the first phase is announced; the demo ends at its next step.
    const int code = Shell(
        "mkfifo out; \"$FWPAK\" demo >out & pid=$!; "
        "{ read -r line; read -r line; kill -TERM $pid; cat >/dev/null; } <out; wait $pid");
    EXPECT_TRUE(code == kInterruptedBeforeBurn || code == kDone) << code;
    EXPECT_TRUE(Left(cli.Path("tmp"), "fwpak-demo-").empty());
}

// A sample file that cannot be written whole is not left behind, and the system says why.
TEST_F(OffPaths, TheSampleWriterLeavesNoPartOfAFileAndSaysWhy) {
    const auto run = cli.Run({"demo", "--keep", "kept"}, "", kSmallFileLimit);
    EXPECT_EQ(run.exitCode, kFailed);
    EXPECT_EQ(run.err, "fwpak-cli: cannot write kept/A1B3.BIN: File too large\n");
    EXPECT_EQ(Left(cli.Path("kept"), "A1B3"), std::vector<std::string>{});
}

// A --device that is no drive of this machine is named with the reason, before the warning:
// nothing is asked, nothing sent, no trace begun.
TEST_F(OffPaths, AWrongDeviceIsNamedBeforeTheWarning) {
    ASSERT_EQ(Build(".").exitCode, kDone);
    fs::create_directory(cli.Path("a-directory"));
    const std::string notADrive = "not an optical drive: ";
    struct Case {
        std::string device;
        std::string message;
    };
    const Case cases[] = {
        {"/dev/fwpak-absent", "/dev/fwpak-absent: No such file or directory"},
        {"sim:D",
         "sim:D: No such file or directory (a drive of a simulated machine is flashed with --sim "
         "MACHINE.json)"},
        {"a-directory", "a-directory: " + notADrive + "a directory"},
        {"Fwpak.INI", "Fwpak.INI: " + notADrive + "a regular file"},
        {"/dev/null", "/dev/null: " + notADrive +
                          "a character device that is not one of this machine's CD/DVD drives"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        const auto run =
            cli.Run({"flash", "A1B3.EXE", "--device", c.device, "--yes", "--trace", "trace.txt"});
        EXPECT_EQ(run.exitCode, kBadInput);
        EXPECT_EQ(run.err, "fwpak-cli: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(cli.Path("trace.txt")));
    }
}

// With the error stream in a file, the questions are asked on the controlling terminal: an
// answer that is neither yes nor no is asked again, Enter is No and says so. The file keeps the
// box and the answer.
TEST_F(OffPaths, QuestionsReachTheTerminalWhenTheErrorStreamIsAFile) {
    ASSERT_EQ(Build(".").exitCode, kDone);
    cli.WriteFile("machine.json", kOneDrive);
    const int code = Shell(
        "printf 'maybe\\n\\n' | script -qec \"$FWPAK flash A1B3.EXE --sim machine.json "
        "--trace trace.txt 2>err.txt\" terminal.txt");
    EXPECT_EQ(code, kNothingDone);
    const std::string terminal = cli.ReadFile("terminal.txt");
    EXPECT_TRUE(Contains(terminal,
                         "Do you wish to continue?\r\nYes/No [No]? Please answer yes or no.\r\n"
                         "Yes/No [No]? Not confirmed: nothing was sent to the drive.\r\n"))
        << terminal;
    EXPECT_TRUE(Contains(cli.ReadFile("err.txt"), "Do you wish to continue?\nYes/No [No]? No\n"));
    EXPECT_FALSE(Contains(cli.ReadFile("trace.txt"), "3B 05"));
}

// A build that cannot write its flasher keeps the window's text and adds the system's reason on
// the next line; so does a database that cannot be loaded.
TEST_F(OffPaths, FileErrorsSayTheSystemsReason) {
    fs::create_directories(cli.Path("taken/A1B3.EXE"));
    const auto taken = Build("taken");
    EXPECT_EQ(taken.exitCode, kFailed);
    EXPECT_TRUE(Contains(taken.out, "Create A1B3.EXE Fail\n")) << taken.out;
    EXPECT_EQ(taken.err, "fwpak-cli: taken/A1B3.EXE: Is a directory\n");

    fs::create_directory(cli.Path("small"));
    const auto full = Build("small", kSmallFileLimit);
    EXPECT_EQ(full.exitCode, kFailed);
    EXPECT_TRUE(Contains(full.out, "Write A1B3.EXE Fail\n")) << full.out;
    EXPECT_EQ(full.err, "fwpak-cli: small/A1B3.EXE: File too large\n");
    EXPECT_TRUE(fs::is_empty(cli.Path("small")));

    const auto missing = cli.Run({"models", "/nonexist.INI"});
    EXPECT_EQ(missing.err,
              "Can't load /nonexist.INI\nfwpak-cli: /nonexist.INI: No such file or directory\n");
}

// A mistyped command names the nearest one; every message of the argument parser carries the
// program's name.
TEST_F(OffPaths, TheCommandLineSpeaksInItsOwnWords) {
    const std::string help = "Run fwpak-cli --help for more information.\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    const Case cases[] = {
        {{"flsh", "A1B3.EXE"}, "fwpak-cli: flsh: no such command; did you mean flash?\n"},
        {{"-q", "drive"}, "fwpak-cli: drive: no such command; did you mean drives?\n"},
        {{"ifno", "x"}, "fwpak-cli: ifno: no such command; did you mean info?\n"},
        {{"frobnicate"},
         "fwpak-cli: frobnicate: no such command (the commands: drives, info, models, build, "
         "flash, demo, sign)\n"},
        {{"drives", "--bogus"}, "fwpak-cli: The following argument was not expected: --bogus\n"},
        {{"info"}, "fwpak-cli: FILE is required\n"},
    };
    for (const auto& c : cases) {
        const auto run = cli.Run(c.arguments);
        EXPECT_EQ(run.exitCode, kBadInput) << c.err;
        EXPECT_EQ(run.err, c.err + help);
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace fwpak::test
