// fwpak-cli with its output going to a reader that has gone away (| head), or to a file that
// cannot take it (a full disk): flash and demo run to their end and the exit code says what
// happened to the drive, not that a write failed; every other command fails (exit 1). Each says
// on the error stream that its output was lost, and why.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace fwpak::test {
namespace {

// In the child: becomes fwpak-cli with these arguments (exit 127 when it cannot).
[[noreturn]] void ExecCli(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string program = FWPAK_CLI_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (auto& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// The child's exit status, or -signal.
int ExitStatusOf(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1001;
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WEXITSTATUS(status);
}

// Runs fwpak-cli in `directory` with standard output and error (each as asked) on a pipe whose
// reading end is closed before the program starts. The exit status, or -signal.
int RunIntoClosedPipe(const CliRunner& cli, const std::vector<std::string>& arguments,
                      bool closeOut, bool closeErr) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1000;
    ::close(pipeEnds[0]);  // the reader is gone
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();  // no controlling terminal: nothing is asked of the one the tests run on
        // The signal as a shell gives it, whatever this process does with it: the program must
        // set it aside itself.
        ::signal(SIGPIPE, SIG_DFL);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(closeOut ? pipeEnds[1] : null, 1);
        ::dup2(closeErr ? pipeEnds[1] : null, 2);
        if (::chdir(cli.Directory().c_str()) != 0) ::_exit(127);
        ExecCli(arguments);
    }
    ::close(pipeEnds[1]);
    return ExitStatusOf(child);
}

// Runs fwpak-cli in the scratch directory with its standard output written to `outputPath` and
// its error stream to the file "stderr.txt" there. The exit status, or -signal.
int RunWithOutputTo(const CliRunner& cli, const std::vector<std::string>& arguments,
                    const std::string& outputPath) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        const int output = ::open(outputPath.c_str(), O_WRONLY);
        if (::chdir(cli.Directory().c_str()) != 0) ::_exit(127);
        const int error = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (null < 0 || output < 0 || error < 0) ::_exit(127);
        ::dup2(null, 0);
        ::dup2(output, 1);
        ::dup2(error, 2);
        ExecCli(arguments);
    }
    return ExitStatusOf(child);
}

TEST(BrokenPipe, AFlashGoesOnWhenItsReaderHasGoneAndExitsWithTheDrivesOutcome) {
    CliRunner cli;
    for (const char* name : {"Fwpak.INI", "A1B3.BIN"}) cli.CopySample(name);
    ASSERT_EQ(cli.Run({"build", "--db", "Fwpak.INI", "--model", "0", "--image", "A1B3.BIN",
                       "--template", FWPAK_TEMPLATE_PROGRAM})
                  .exitCode,
              kDone);
    const std::string drive =
        R"({"drives": [{"vendor": "NORDA", "product": "CDW-4816", "revision": "A150", )"
        R"("flash_id": "37 8C 00 01", "faults": [)";
    cli.WriteFile("machine.json", drive + "]}]}");
    // The fifth WRITE BUFFER (an image block) fails: the drive's firmware stays as it was.
    cli.WriteFile("fault.json",
                  drive + R"({"opcode": "3B", "occurrence": 5, "sense": "03 0C 00"}]}]})");
    const std::string burn = "3B 05 01 00 00 00 00 00 00 80 00 00 | in 16 | 00 00 00 | ok";
    const std::string inquiry = "12 00 00 00 80 00 00 00 00 00 00 00 | in 128 | 00 00 00 | ok";
    struct Case {
        const char* name;
        const char* machine;
        bool json;
        bool closeOut;
        bool closeErr;
        int exitCode;
    };
    const Case cases[] = {
        {"texts into a closed pipe", "machine.json", false, true, true, kDone},
        {"the JSON result into a closed pipe", "machine.json", true, true, false, kDone},
        {"both into a closed pipe", "machine.json", true, true, true, kDone},
        {"a failed flash, both into a closed pipe", "fault.json", true, true, true, kFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"flash", "A1B3.EXE", "--sim",    c.machine,
                                              "--yes", "--trace",  "trace.txt"};
        if (c.json) arguments.push_back("--json");
        EXPECT_EQ(RunIntoClosedPipe(cli, arguments, c.closeOut, c.closeErr), c.exitCode);
        const std::string trace = cli.ReadFile("trace.txt");
        if (c.exitCode == kDone) {
            // The whole flash ran: the burn, and the drive asked again for the list after it.
            const std::size_t burnAt = trace.find(burn);
            ASSERT_NE(burnAt, std::string::npos) << trace;
            EXPECT_NE(trace.find(inquiry, burnAt), std::string::npos) << trace;
        } else {
            EXPECT_FALSE(Contains(trace, burn)) << trace;
            EXPECT_TRUE(Contains(trace, "| 03 0C 00 |")) << trace;
        }
    }
}

TEST(BrokenPipe, ADemoGoesOnToItsEndWhenItsReaderHasGone) {
    CliRunner cli;
    EXPECT_EQ(RunIntoClosedPipe(cli, {"demo", "--keep", "kept"}, true, false), kDone);
    // The flasher was built and the demonstration ran past the flash to its check.
    EXPECT_TRUE(std::filesystem::exists(cli.Path("kept") / "A1B3.EXE"));
}

TEST(OutputWriteErrors, ACommandWhoseOutputCannotBeWrittenSaysWhyAndFailsUnlessItFlashed) {
    CliRunner cli;
    for (const char* name : {"Fwpak.INI", "A1B3.BIN"}) cli.CopySample(name);
    ASSERT_EQ(cli.Run({"build", "--db", "Fwpak.INI", "--model", "0", "--image", "A1B3.BIN",
                       "--template", FWPAK_TEMPLATE_PROGRAM})
                  .exitCode,
              kDone);
    cli.WriteFile("machine.json",
                  R"({"drives": [{"vendor": "NORDA", "product": "CDW-4816", "revision": "A150", )"
                  R"("flash_id": "37 8C 00 01"}]})");
    const std::string lost = "fwpak-cli: the output could not be written: No space left on device";
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{"drives", "--sim", "machine.json"}, kFailed},
        {{"drives", "--sim", "machine.json", "--json"}, kFailed},
        {{"info", "A1B3.EXE"}, kFailed},
        {{"info", "A1B3.EXE", "--json"}, kFailed},
        {{"models", "Fwpak.INI", "--json"}, kFailed},
        {{"build", "--db", "Fwpak.INI", "--model", "0", "--image", "A1B3.BIN", "--template",
          FWPAK_TEMPLATE_PROGRAM, "--out-dir", "out", "--json"},
         kFailed},
        // The drive was flashed: the code says so, whatever became of the result.
        {{"flash", "A1B3.EXE", "--sim", "machine.json", "--yes", "--json"}, kDone},
        // A refusal keeps its own code.
        {{"info", "NONE.EXE", "--json"}, kBadInput},
    };
    std::filesystem::create_directories(cli.Path("out"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
        EXPECT_EQ(RunWithOutputTo(cli, c.arguments, "/dev/full"), c.exitCode);
        EXPECT_TRUE(Contains(cli.ReadFile("stderr.txt"), lost)) << cli.ReadFile("stderr.txt");
    }
}

}  // namespace
}  // namespace fwpak::test
