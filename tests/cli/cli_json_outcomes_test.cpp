// fwpak-cli with --json prints one JSON object whatever happens: arguments the parser refuses
// (its message in "message", exit 2), input that cannot be read, and a file that cannot be
// written (the system's reason in "reason"). flash and build print their own result; drives,
// info and models the error object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRunner.h"

namespace fwpak::test {
namespace {

TEST(JsonOutcomes, EveryRefusalUnderJsonPrintsOneObjectWithItsMessage) {
    CliRunner cli;
    for (const char* name : {"Fwpak.INI", "A1B3.BIN"}) cli.CopySample(name);
    cli.WriteFile("bad.json", R"({"drives": "none"})");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;  // a part of "message"
        std::string field;    // a key only this command's object has
    };
    const Case cases[] = {
        {{"flash", "A1B3.EXE", "--sim", "m.json", "--bogus"},
         kBadInput,
         "The following argument was not expected: --bogus",
         R"("burn_sent": false)"},
        {{"build", "--db", "Fwpak.INI", "--model", "x", "--image", "A1B3.BIN"},
         kBadInput,
         "Could not convert: --model = x",
         R"("flasher": null)"},
        {{"drives", "--bogus"},
         kBadInput,
         "The following argument was not expected: --bogus",
         R"("reason": null)"},
        {{"info"}, kBadInput, "FILE is required", R"("reason": null)"},
        {{"drives", "--sim", "bad.json"}, kBadInput, "bad.json", R"("reason": null)"},
        {{"info", "NONE.EXE"}, kBadInput, "NONE.EXE", R"("reason": null)"},
        {{"models", "NONE.INI"}, kBadInput, "", R"("reason": ")"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("--json");
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        const auto run = cli.Run(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // One object, and only that, on the standard output.
        ASSERT_FALSE(run.out.empty()) << run.err;
        EXPECT_EQ(run.out.front(), '{') << run.out;
        EXPECT_EQ(run.out.find("\n}\n"), run.out.size() - 3) << run.out;
        EXPECT_TRUE(Contains(run.out, R"("status": "bad-input")")) << run.out;
        EXPECT_TRUE(Contains(run.out, R"("exit_code": 2)")) << run.out;
        EXPECT_TRUE(Contains(run.out, R"("message": ")")) << run.out;
        EXPECT_TRUE(Contains(run.out, c.message)) << run.out;
        EXPECT_TRUE(Contains(run.out, c.field)) << run.out;
    }
}

TEST(JsonOutcomes, WithoutJsonAnArgumentErrorPrintsNothingOnTheOutput) {
    CliRunner cli;
    const auto run = cli.Run({"drives", "--bogus"});
    EXPECT_EQ(run.exitCode, kBadInput);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Contains(run.err, "--bogus")) << run.err;
}

TEST(JsonOutcomes, ABuildThatCannotWriteItsFlasherGivesTheSystemsReason) {
    CliRunner cli;
    for (const char* name : {"Fwpak.INI", "A1B3.BIN"}) cli.CopySample(name);
    const auto run =
        cli.Run({"build", "--db", "Fwpak.INI", "--model", "0", "--image", "A1B3.BIN", "--template",
                 FWPAK_TEMPLATE_PROGRAM, "--out-dir", "/proc", "--json"});
    EXPECT_EQ(run.exitCode, kFailed) << run.err;
    EXPECT_TRUE(Contains(run.out, R"("status": "failed")")) << run.out;
    EXPECT_FALSE(Contains(run.out, R"("reason": null)")) << run.out;
    EXPECT_TRUE(Contains(run.out, R"("reason": ")")) << run.out;
}

}  // namespace
}  // namespace fwpak::test
