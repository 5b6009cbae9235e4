// Every file fwpak-cli reads is a regular file within the limit of its kind: a pipe, a device,
// a directory or a file far too large is refused at once with the reason and exit code 2,
// whichever command names it and in whichever role.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace fwpak::test {
namespace {

constexpr int kBadInput = 2;

TEST(CliFiles, FilesThatAreNotRegularOrFarTooLargeAreRefusedInEveryRole) {
    CliRunner cli;
    for (const char* name : {"Fwpak.INI", "A1B3.BIN"}) cli.CopySample(name);
    cli.WriteFile("machine.json", R"({"drives": [{"vendor": "NORDA", "product": "CDW-4816",
        "revision": "A150"}]})");
    ASSERT_EQ(
        cli.Run({"build", "--db", "Fwpak.INI", "--model", "0", "--image", "A1B3.BIN"}).exitCode, 0);
    ASSERT_EQ(::mkfifo(cli.Path("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(cli.Path("folder"));
    // Sparse files: they take no room, and each is over the limit of its kind.
    const auto sparse = [&](const std::string& name, uintmax_t size) {
        { std::ofstream(cli.Path(name)).put('x'); }
        std::filesystem::resize_file(cli.Path(name), size);
        return name;
    };
    const std::string hugeProgram = sparse("huge.EXE", 3ull << 30);
    const std::string hugeMachine = sparse("huge.json", 2u << 20);
    const std::string hugeDatabase = sparse("huge.INI", 2u << 20);

    struct Case {
        std::vector<std::string> arguments;
        std::string refused;  // the file named in the message
        std::string reason;
    };
    const std::string notRegular = "not a regular file";
    const Case cases[] = {
        {{"info", "/dev/zero"}, "/dev/zero", notRegular},
        {{"info", "fifo"}, "fifo", notRegular},
        {{"info", "folder"}, "folder", "Is a directory"},
        {{"info", hugeProgram}, hugeProgram, "3221225472 bytes, more than a program may hold"},
        {{"flash", "fifo", "--sim", "machine.json", "--yes"}, "fifo", notRegular},
        {{"flash", hugeProgram, "--sim", "machine.json", "--yes"},
         hugeProgram,
         "3221225472 bytes, more than a program may hold"},
        {{"flash", "A1B3.EXE", "--sim", "/dev/zero", "--yes"}, "/dev/zero", notRegular},
        {{"flash", "A1B3.EXE", "--sim", "fifo", "--yes"}, "fifo", notRegular},
        {{"drives", "--sim", "/dev/urandom"}, "/dev/urandom", notRegular},
        {{"drives", "--sim", hugeMachine},
         hugeMachine,
         "2097152 bytes, more than a machine description may hold (1048576)"},
        {{"models", "fifo"}, "fifo", notRegular},
        {{"models", hugeDatabase},
         hugeDatabase,
         "2097152 bytes, more than a model database may hold"},
        {{"build", "--db", "fifo", "--model", "0", "--image", "A1B3.BIN"}, "fifo", notRegular},
        {{"build", "--db", "Fwpak.INI", "--model", "0", "--image", "A1B3.BIN", "--template",
          "fifo"},
         "fifo",
         notRegular},
        {{"build", "--db", "Fwpak.INI", "--model", "0", "--image", "A1B3.BIN", "--template",
          hugeProgram},
         hugeProgram,
         "3221225472 bytes, more than a program may hold (268435456)"},
    };
    for (const auto& c : cases) {
        const auto run = cli.Run(c.arguments);
        const std::string what = c.arguments[0] + " " + c.arguments[1];
        EXPECT_EQ(run.exitCode, kBadInput) << what;
        EXPECT_NE(run.err.find(c.refused + ": " + c.reason), std::string::npos)
            << what << ": " << run.err;
        EXPECT_EQ(run.out, "") << what;
    }
}

}  // namespace
}  // namespace fwpak::test
