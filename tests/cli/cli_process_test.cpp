// fwpak-cli as a user or a script runs it: arguments in, texts and an exit code out.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "CliRunner.h"

namespace fwpak::test {
namespace {

// The second drive has no flash_id and is still listed, so that key may be left out, while a
// missing revision is refused (see the machine file test below). The simulated drives take their
// letters in array order: the first becomes sim:D, the second sim:E.
const char* const kTwoDrives = R"({"drives": [
    {"vendor": "NORDA", "product": "CDW-4816", "revision": "A150", "flash_id": "37 8C 00 01"},
    {"vendor": "OTHERCO", "product": "DVD-RW 9000", "revision": "1.00"}]})";

// GoogleTest constructs the fixture anew for each test, so every test gets its own CliRunner.
// Files one test writes are reached through its own cli, and a test must create whatever it needs
// itself.
class CliProcess : public ::testing::Test {
  protected:
    CliRunner cli;
};

// The sample database and images in the scratch directory, and flashers built from them.
class CliWithSamples : public CliProcess {
  protected:
    // A1B3.BIN and A1C5.BIN go with model 0, B5A2.BIN with model 1, whose BINMask is B5*.BIN. A
    // test that adds an image of its own must give it a name the chosen model's mask accepts, or
    // build refuses it for the name alone.
    void SetUp() override {
        for (const char* name : {"Fwpak.INI", "A1B3.BIN", "A1C5.BIN", "B5A2.BIN"}) {
            cli.CopySample(name);
        }
    }

    // Builds "%4.4s.EXE" of the image for the model from the template program (the first
    // edition's unless named).
    void BuildFlasher(int model, const std::string& image,
                      const std::string& templateProgram = FWPAK_TEMPLATE_PROGRAM) {
        const auto run = cli.Run({"build", "--db", "Fwpak.INI", "--model", std::to_string(model),
                                  "--image", image, "--template", templateProgram});
        // A failed ASSERT in a helper returns from the helper only. The calling test runs on with
        // the failure recorded, so a missing flasher shows up again in later checks; the first
        // message, with both streams, is the one to read.
        ASSERT_EQ(run.exitCode, kDone) << run.out << run.err;
    }

    // Flashes the flasher into the drives of this machine description, answering Yes.
    CliRun Flash(const std::string& flasher, const std::string& machine,
                 std::vector<std::string> more = {}) {
        // The machine file is replaced on each call, so a loop can give every run a different set
        // of drives or faults. A test that calls cli.Run directly afterwards still finds the last
        // machine.json written here.
        cli.WriteFile("machine.json", machine);
        // --yes is needed because flash refuses to start when it has no terminal to ask on. The
        // trace always goes to trace.txt, which is where the tests' TraceLines checks look.
        std::vector<std::string> arguments = {"flash", flasher,   "--sim",    "machine.json",
                                              "--yes", "--trace", "trace.txt"};
        // The extra options are appended last, so they come after the command and its file. That
        // is how the tests also show that -v and --edition are taken in that position.
        arguments.insert(arguments.end(), more.begin(), more.end());
        return cli.Run(arguments);
    }
};

// A drive the first sample model's flasher takes: its flash chip takes the critical-state
// profile of the sample image A1B3.BIN.
std::string CriticalDrive(const std::string& extra = "") {
    // The extra text is spliced in behind the becoming_ready value, inside the drive's object, so
    // it must begin with a comma and hold complete keys, as in `, "faults": [...]`. The closing
    // brackets are added here. becoming_ready 2 makes the drive answer two readiness polls with
    // sense 02 04 01 before it is ready.
    return R"({"drives": [{"vendor": "NORDA", "product": "CDW-4816", "revision": "A150",
               "flash_id": "37 8C 00 01", "becoming_ready": 2)" +
           extra + "}]}";
}

std::size_t Count(const std::vector<std::string>& lines, const std::string& start) {
    std::size_t count = 0;
    // rfind with position 0 can match only at the beginning of the line, so this is a prefix test.
    // The length of the prefix sets what is counted: "3B " takes every WRITE BUFFER, while the
    // bytes up to 80 take the burn alone.
    for (const auto& line : lines) count += line.rfind(start, 0) == 0 ? 1 : 0;
    return count;
}

TEST_F(CliProcess, DrivesListsTheSimulatedMachineOneDeviceLineEach) {
    cli.WriteFile("machine.json", kTwoDrives);
    const auto run = cli.Run({"drives", "--sim", "machine.json"});
    EXPECT_EQ(run.exitCode, kDone) << run.err;
    // Vendor is padded to 8 characters and product to 16, which puts the revision in the same
    // column on every line: "NORDA" gets three blanks, "DVD-RW 9000" gets five. The path in front
    // is what a drive is called in the trace shown by -v.
    EXPECT_EQ(run.out,
              "sim:D  0-0-0 D: NORDA   CDW-4816        A150\n"
              "sim:E  0-0-0 E: OTHERCO DVD-RW 9000     1.00\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(CliProcess, DrivesAsJson) {
    cli.WriteFile("machine.json", kTwoDrives);
    const auto run = cli.Run({"drives", "--sim", "machine.json", "--json"});
    EXPECT_EQ(run.exitCode, kDone) << run.err;
    // The whole output is compared, so key order, indentation and the final newline are part of
    // the check. product_id keeps its trailing blanks and is 24 characters long, 8 of vendor and
    // 16 of product; a script that compares it must not expect it trimmed.
    EXPECT_EQ(run.out, R"({
  "schema_version": 1,
  "drives": [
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
}
)");
}

TEST_F(CliProcess, AMachineFileThatCannotBeReadIsBadInputWithTheReason) {
    cli.WriteFile("broken.json", R"({"drives": [{"vendor": "NORDA", "product": "CDW-4816"}]})");
    // The text ends right after the opening bracket, its 12th character, so the parser reports the
    // end of input at column 13. broken.json, in contrast, is well-formed JSON and fails only on
    // the missing key, which the message locates as drives[0].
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
    // The last argument serves both as the label of a failure and as the test for JSON mode, so a
    // row that uses --json must have it at the end.
    for (const auto& c : cases) {
        const auto run = cli.Run(c.arguments);
        EXPECT_EQ(run.exitCode, kBadInput) << c.arguments.back();
        // The error stream carries the same sentence with and without --json; the option only adds
        // the object on the standard output.
        EXPECT_EQ(run.err, c.error);
        // With --json the refusal is the one object on the standard output; without, nothing.
        if (c.arguments.back() == "--json") {
            EXPECT_TRUE(Contains(run.out, R"("status": "bad-input")")) << run.out;
        } else {
            EXPECT_EQ(run.out, "");
        }
    }
}

TEST_F(CliProcess, InfoTellsATemplateFromAnImage) {
    const auto templateRun = cli.Run({"info", FWPAK_TEMPLATE_PROGRAM});
    EXPECT_EQ(templateRun.exitCode, kDone) << templateRun.err;
    // The checksum is absent because this template program is an ELF file, which has no checksum
    // field. The PE flashers of the integrity tests show "valid" on the same line.
    EXPECT_EQ(templateRun.out,
              "kind: template\nedition: 1\nchecksum: absent\nsignature: unsigned\n");
    // fwpak-cli carries a template region of its own, and no edition.
    EXPECT_EQ(cli.Run({"info", FWPAK_CLI_PROGRAM, "--json"}).out,
              "{\n  \"schema_version\": 1,\n  \"kind\": \"template\",\n  \"edition\": null,\n"
              "  \"checksum\": \"absent\",\n  \"signature\": {\n    \"state\": \"unsigned\",\n"
              "    \"signer\": null\n  }\n}\n");

    // 524288 bytes is exactly the image area, and size is all that makes this file an image: its
    // content is one repeated byte. With no marker in it the method is plain and the offset null,
    // where the sample A1B3.BIN gives critical and 4352.
    cli.WriteFile("blank.bin", std::string(524288, '\xFF'));
    const auto image = cli.Run({"info", "blank.bin", "--json"});
    EXPECT_EQ(image.exitCode, kDone) << image.err;
    EXPECT_EQ(image.out, R"({
  "schema_version": 1,
  "kind": "image",
  "image_size": 524288,
  "method": "plain",
  "marker_offset": null,
  "checksum": "absent",
  "signature": {
    "state": "unsigned",
    "signer": null
  }
}
)");
}

// A firmware image fills the image area; any other file without a package region is none of
// the kinds, and info says why.
TEST_F(CliProcess, InfoCallsAFileThatIsNoneOfTheKindsUnknown) {
    const std::string area = "a firmware image fills the image area (524288 bytes)";
    struct Case {
        std::string content;
        std::string reason;
    };
    // The last two rows lie one byte below and one byte above 524288, which pins the rule to
    // equality: neither a shorter nor a longer file passes as an image. The passwd line is 32
    // bytes with its newline, and build gives the same count for the same text.
    const Case cases[] = {
        {"", "the file is empty; " + area},
        {"root:x:0:0:root:/root:/bin/bash\n",
         "32 bytes, no package region of this build in it; " + area},
        {std::string(524287, '\xFF'),
         "524287 bytes, no package region of this build in it; " + area},
        {std::string(524289, '\xFF'),
         "524289 bytes, no package region of this build in it; " + area},
    };
    for (const auto& c : cases) {
        // The name fits a firmware image and stays the same for each row, so the verdict can come
        // only from the content and its length.
        cli.WriteFile("A1XX.BIN", c.content);
        const auto run = cli.Run({"info", "A1XX.BIN"});
        // Not recognising a file is a proper answer of info, so the exit code is the one for done.
        // Only a file that cannot be read, as in the next test, is bad input.
        EXPECT_EQ(run.exitCode, kDone) << run.err;
        EXPECT_EQ(run.out, "kind: unknown\nreason: " + c.reason + "\n");
        // The JSON of an unknown file ends with the reason; it has no checksum or signature keys,
        // so a reader must look at "kind" before asking for them.
        EXPECT_EQ(cli.Run({"info", "A1XX.BIN", "--json"}).out,
                  "{\n  \"schema_version\": 1,\n  \"kind\": \"unknown\",\n  \"reason\": \"" +
                      c.reason + "\"\n}\n");
    }
}

TEST_F(CliProcess, InfoOfAMissingFileIsBadInput) {
    const auto run = cli.Run({"info", "nothing.exe"});
    EXPECT_EQ(run.exitCode, kBadInput);
    EXPECT_EQ(run.err, "fwpak-cli: nothing.exe: No such file or directory\n");
}

TEST_F(CliProcess, BadUsageExitsWith2AndHelpWith0) {
    // The rows are no command, an unknown one, an unknown option, a missing FILE, a missing and a
    // non-numeric --model, a flash with neither --device nor --sim, one with both, and an edition
    // other than 1 or 2. Only the code and the presence of some message are checked here, so
    // rewording a message does not break this test.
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
    for (const char* command : {"drives", "info", "models", "build", "flash", "demo", "sign"}) {
        EXPECT_TRUE(Contains(help.out, command)) << command;
        // An example of each command, here and on the command's own help.
        const std::string example = std::string("\n  fwpak-cli ") + command + " ";
        // The pattern begins with a newline and ends with a blank, so the example must stand on a
        // line of its own and the command must be a whole word in it. A mere mention of the
        // command elsewhere in the help does not satisfy it.
        EXPECT_TRUE(Contains(help.out, example)) << command;
        for (const char* flag : {"-h", "--help"}) {
            const auto commandHelp = cli.Run({command, flag});
            EXPECT_EQ(commandHelp.exitCode, kDone) << command << " " << flag;
            EXPECT_TRUE(Contains(commandHelp.out, "Example:" + example)) << commandHelp.out;
        }
    }
    // The table is compared as one block, so any change of wording or order fails here. The split
    // it promises is what a script relies on: 5 is the one code that comes after a burn was sent,
    // while 1 and 6 say that the firmware is unchanged. A new way to fail has to fit one of these
    // sentences.
    EXPECT_TRUE(
        Contains(help.out,
                 "Exit codes:\n"
                 "  0  Done.\n"
                 "  1  Failed, or refused on a low battery, before the burn was sent: the "
                 "drive's firmware is unchanged. For drives, info, models and build: also when "
                 "their output could not be written.\n"
                 "  2  Bad usage or bad input.\n"
                 "  3  Nothing done: declined, no eligible drive, the edition refused the "
                 "drive, or a burn needs its --allow flag.\n"
                 "  4  Not allowed: no rights to the device or to send WRITE BUFFER, or the "
                 "drive is in use.\n"
                 "  5  The burn was sent and failed or was interrupted: the drive may need "
                 "recovery.\n"
                 "  6  Interrupted before the burn: the drive's firmware is unchanged.\n"))
        << help.out;
    // Quiet and verbose exclude each other.
    const auto both = cli.Run({"-q", "drives", "-v"});
    // One option stands before the command and the other after it, so the exclusion has to hold
    // across both positions, not just among the options in one place.
    EXPECT_EQ(both.exitCode, kBadInput);
    EXPECT_TRUE(Contains(both.err, "--quiet excludes --verbose")) << both.err;
}

TEST_F(CliProcess, FlashRefusesToStartWithoutATerminalUnlessAnsweredBeforehand) {
    cli.WriteFile("machine.json", kTwoDrives);
    // The file given is a template, which flash would refuse with another message (see the next
    // test). Getting the terminal message instead shows that this check comes first. The "y"
    // answers handed to the run do not count as a terminal; only --yes replaces the questions.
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
    // Three different refusals: a file without a package region, one with a region that is not
    // filled in, and one that does not exist. The first two messages name the build command as the
    // way to get a flasher.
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
        // --yes is given so that the run gets past the terminal check and the file itself is what
        // gets refused.
        const auto run = cli.Run({"flash", c.file, "--sim", "machine.json", "--yes"});
        EXPECT_EQ(run.exitCode, kBadInput) << c.file;
        EXPECT_EQ(run.err, c.error);
    }
}

TEST_F(CliWithSamples, ModelsListsTheDropDownEntriesAndTheValuesTheBuilderWrites) {
    const auto text = cli.Run({"models", "Fwpak.INI"});
    EXPECT_EQ(text.exitCode, kDone) << text.err;
    // The number at the left is the value that build takes as --model; with these two entries, 0
    // and 1 are valid and 2 or -1 is refused.
    EXPECT_EQ(text.out,
              "0  A100-A1ZZ NORDA   CDW-4816\n"
              "1  --------- NORDA   CDW-5224\n");

    // A model whose texts are longer than the package's fields: values as the builder writes.
    cli.WriteFile("Long.INI",
                  "[MODEL00]\nModel=ABCDEFGHIJKLMNOPQRSTUVWXYZ\nInquiry=NORDA   CDW\n"
                  "FW-Range=A100-A1ZZ\nBINMask=A1*.BIN;B*.BIN\nVendor=norda\nNote=\n");
    const auto json = cli.Run({"models", "Long.INI", "--json"});
    EXPECT_EQ(json.exitCode, kDone) << json.err;
    // The 26 letters of Model are cut to 24, ending at X, and Inquiry is padded with blanks to 24,
    // as the flasher will hold them. The entry is the display text and has no such padding. The
    // cut is reported in "warnings", so a reader of the JSON need not compare lengths to notice
    // it.
    EXPECT_EQ(json.out, R"({
  "schema_version": 1,
  "models": [
    {
      "entry": "A100-A1ZZ NORDA   CDW",
      "model": "ABCDEFGHIJKLMNOPQRSTUVWX",
      "inquiry": "NORDA   CDW             ",
      "fw_range": "A100-A1ZZ",
      "bin_mask": "A1*.BIN;B*.BIN",
      "vendor": "norda",
      "note": ""
    }
  ],
  "warnings": [
    "MODEL00 Model \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\" is cut to 24 characters in a flasher"
  ]
}
)");
    // The warning goes to the error stream even with --json, there with the program's name in
    // front. It does not change the exit code.
    EXPECT_EQ(json.err,
              "fwpak-cli: MODEL00 Model \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\" is cut to 24 characters "
              "in a flasher\n");
}

TEST_F(CliWithSamples, TextsFromFilesReachTheTerminalWithoutTheirControlCharacters) {
    // Model carries an ESC and a BEL, Inquiry an ESC. One passes through the models list, the
    // other through info and the flash warning, so between them the commands that print database
    // texts are covered.
    cli.WriteFile("Escape.INI",
                  "[MODEL00]\nModel=CDW\x1b]0;x\x07\nInquiry=NORDA\x1b[2J\nFW-Range=---------\n"
                  "BINMask=A1*.BIN\nVendor=NORDA\nNote=\n");
    const auto text = cli.Run({"models", "Escape.INI"});
    // Each control character becomes one question mark and the rest of the sequence stays as plain
    // text. Without its ESC, "[2J" no longer clears the screen and the user can still see what the
    // file held.
    EXPECT_EQ(text.out, "0  --------- NORDA?[2J\n");
    // JSON escapes the control characters instead of replacing them, so a program that reads it
    // gets the exact value back.
    EXPECT_TRUE(Contains(cli.Run({"models", "Escape.INI", "--json"}).out,
                         R"("model": "CDW\u001b]0;x\u0007",)"));

    ASSERT_EQ(cli.Run({"build", "--db", "Escape.INI", "--model", "0", "--image", "A1B3.BIN",
                       "--template", FWPAK_TEMPLATE_PROGRAM})
                  .exitCode,
              kDone);
    const auto info = cli.Run({"info", "A1B3.EXE"});
    EXPECT_TRUE(Contains(info.out, "model: CDW?]0;x?\n")) << info.out;
    // An empty drive list is enough here, because the warning that prints vendor and model comes
    // before any drive is looked for. With nine dashes as FW-Range the sentence ends at "drive.";
    // a real range adds "with firmware:" and the range.
    const auto flash = Flash("A1B3.EXE", R"({"drives": []})");
    EXPECT_TRUE(Contains(flash.err, "only supports NORDA CDW?]0;x? drive.")) << flash.err;
    EXPECT_EQ(flash.err.find('\x1b'), std::string::npos);
}

// A crafted flasher whose Model carries a line break and whose Vendor carries C1 controls (raw
// and as UTF-8): each field stays on its own line, no C1 byte reaches the terminal, and no line
// of the output reads "Flash Completed.".
TEST_F(CliWithSamples, AFieldOfACraftedFlasherNeverPrintsALineOfItsOwn) {
    // The Vendor literal is split after each \x9b because a hex escape in C++ takes in all hex
    // digits that follow: "\x9b2J" would be read as one oversized escape. The '#' in Model holds
    // the place of the line break, which cannot be put into an INI value, since the value ends
    // with its line.
    cli.WriteFile("Crafted.INI",
                  "[MODEL00]\nModel=CDW#Flash Completed.\nInquiry=NORDA   CDW-4816\n"
                  "FW-Range=---------\nBINMask=A1*.BIN\nVendor=N\xc2\x9b"
                  "2J\x9b"
                  "31m\nNote=\n");
    ASSERT_EQ(cli.Run({"build", "--db", "Crafted.INI", "--model", "0", "--image", "A1B3.BIN",
                       "--template", FWPAK_TEMPLATE_PROGRAM})
                  .exitCode,
              kDone);
    std::string flasher = cli.ReadFile("A1B3.EXE");
    const auto model = flasher.find("CDW#Flash Completed.");
    ASSERT_NE(model, std::string::npos);
    // Index 3 is the '#' behind "CDW". One byte replaces one byte, so every other field stays
    // where it was. The edited file still gets as far as the warning because a flasher made from
    // the ELF template has no checksum; in a PE flasher a changed byte is refused as damage.
    flasher[model + 3] = '\n';
    cli.WriteFile("A1B3.EXE", flasher);

    const auto info = cli.Run({"info", "A1B3.EXE"});
    EXPECT_TRUE(Contains(info.out, "model: CDW?Flash Completed.\n")) << info.out;
    // The UTF-8 form of the control, two bytes, gives a single question mark, and so does the raw
    // byte: C2 9B and 9B each turn into one "?".
    EXPECT_TRUE(Contains(info.out, "vendor: N?2J?31m\n")) << info.out;
    const auto flash = Flash("A1B3.EXE", R"({"drives": []})");
    // The warning shows the vendor in upper case, so "31m" turns into "31M", while info prints the
    // letters as stored.
    EXPECT_TRUE(Contains(flash.err, "only supports N?2J?31M CDW?Flash Completed. drive."))
        << flash.err;
    // info writes to the standard output and flash to the error stream, hence one stream from
    // each. The prefix check rejects a line that begins with the success text, as the line break
    // in Model would produce. Searching for byte 9B finds both forms, since the UTF-8 form ends in
    // that byte too.
    for (const std::string* shown : {&info.out, &flash.err}) {
        std::istringstream lines(*shown);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_NE(line.rfind("Flash Completed.", 0), 0u) << *shown;
        }
        EXPECT_EQ(shown->find('\x9b'), std::string::npos) << *shown;
    }
    // JSON keeps the value as it is, escaped.
    EXPECT_TRUE(Contains(cli.Run({"info", "A1B3.EXE", "--json"}).out,
                         R"("model": "CDW\nFlash Completed.")"));
}

TEST_F(CliWithSamples, ADatabaseErrorPrintsTheWindowsMessage) {
    cli.WriteFile("Gap.INI", "[MODEL01]\nModel=CDW-4816\n");
    // MODEL01 has a Model, so it counts as an entry and its missing keys are an error, even though
    // MODEL00 before it is complete. In Gap.INI the first section itself is absent, which ends the
    // list at once and leaves MODEL01 ignored.
    cli.WriteFile("Half.INI",
                  "[MODEL00]\nModel=A\nInquiry=B\nFW-Range=C\nBINMask=D\nVendor=E\nNote=F\n"
                  "[MODEL01]\nModel=CDW-4816\nInquiry=NORDA\n");
    // The database is given by a relative name, but the messages show its full path, so the
    // expected texts are put together with the scratch directory.
    const std::string dir = cli.Directory().string();
    struct Case {
        std::string database;
        std::string message;
    };
    const Case cases[] = {
        {"Missing.INI", "Can't load " + dir + "/Missing.INI\nfwpak-cli: " + dir +
                            "/Missing.INI: No such file or directory\n"},
        {"Gap.INI", dir + "/Gap.INI > Session MODEL00 error!\n"
                          "fwpak-cli: the database has no MODEL00 section with a Model\n"
                          "fwpak-cli: MODEL01 ignored: the models end at MODEL00, which has no "
                          "Model\n"},
        {"Half.INI", dir + "/Half.INI > Session MODEL01 error!\n"
                           "fwpak-cli: MODEL01 has no FW-Range, BINMask, Vendor, Note (a model "
                           "needs Model, Inquiry, FW-Range, BINMask, Vendor and Note)\n"},
    };
    for (const auto& c : cases) {
        for (const bool json : {false, true}) {
            auto arguments = std::vector<std::string>{"models", c.database};
            if (json) arguments.push_back("--json");
            const auto run = cli.Run(arguments);
            EXPECT_EQ(run.exitCode, kBadInput) << c.database;
            // The same text is expected in both rounds: --json adds the error object on the
            // standard output and takes nothing away from the error stream.
            EXPECT_EQ(run.err, c.message);
            // With --json the window's message is the error object's; without, nothing.
            if (json) {
                EXPECT_TRUE(Contains(run.out, R"("status": "bad-input")")) << run.out;
            } else {
                EXPECT_EQ(run.out, "");
            }
        }
    }
}

TEST_F(CliWithSamples, BuildWritesACopyOfTheTemplateWithThePackage) {
    const auto run = cli.Run({"build", "--db", "Fwpak.INI", "--model", "0", "--image", "A1B3.BIN",
                              "--template", FWPAK_TEMPLATE_PROGRAM});
    EXPECT_EQ(run.exitCode, kDone) << run.err;
    EXPECT_EQ(run.out, "Building A1B3.BIN  Please wait... \nBuild A1B3.EXE complete!\n");

    // The template's bytes, but for the 137 header bytes and the image behind them.
    const std::string templateBytes = CliRunner::Slurp(FWPAK_TEMPLATE_PROGRAM);
    const std::string flasher = cli.ReadFile("A1B3.EXE");
    const std::string image = cli.ReadFile("A1B3.BIN");
    // Equal size means that the package is written over space the template already holds, not
    // appended. A longer file would point to a different layout, and the offsets computed below
    // would mean nothing.
    ASSERT_EQ(flasher.size(), templateBytes.size());
    const auto at = flasher.find(image);
    ASSERT_NE(at, std::string::npos);
    // The positions are unsigned, so subtracting 137 from a smaller one would wrap to a huge
    // offset. This check, with the npos check before it, keeps the header position valid.
    ASSERT_GT(at, 137u);
    const std::size_t header = at - 137;
    EXPECT_EQ(flasher.compare(0, header, templateBytes, 0, header), 0);
    // The first comparison covers everything before the header, this one everything behind the
    // image. Together they leave exactly 137 plus 524288 bytes in which the flasher may differ
    // from its template.
    EXPECT_EQ(flasher.compare(at + image.size(), std::string::npos, templateBytes,
                              at + image.size(), std::string::npos),
              0);

    const auto info = cli.Run({"info", "A1B3.EXE", "--json"});
    // Model, vendor and note come from the database, padded or not as the builder stored them,
    // while method and marker_offset come from the image: this one has its marker at 4352 and is
    // therefore flashed by the critical method.
    EXPECT_EQ(info.out, R"({
  "schema_version": 1,
  "kind": "flasher",
  "edition": 1,
  "model": "CDW-4816",
  "inquiry": "NORDA   CDW-4816        ",
  "fw_range": "A100-A1ZZ",
  "vendor": "NORDA",
  "note": "RELEASE",
  "version": "A1B3",
  "flash_all": false,
  "image_size": 524288,
  "method": "critical",
  "marker_offset": 4352,
  "checksum": "absent",
  "signature": {
    "state": "unsigned",
    "signer": null
  }
}
)");
}

TEST_F(CliWithSamples, BuildTakesTheTemplateBesideItselfAndWritesIntoTheOutputDirectory) {
    // This first flasher names its template explicitly and lands in the scratch directory. It is
    // the reference for the second run, which leaves --template out: equal files show that the
    // default template is the same program.
    BuildFlasher(1, "B5A2.BIN");
    // The output directory has to exist beforehand; build does not create it and refuses a missing
    // one as "not a directory".
    std::filesystem::create_directory(cli.Path("out"));
    const auto run = cli.Run(
        {"build", "--db", "Fwpak.INI", "--model", "1", "--image", "B5A2.BIN", "--out-dir", "out"});
    EXPECT_EQ(run.exitCode, kDone) << run.err;
    EXPECT_EQ(cli.ReadFile("out/B5A2.EXE"), cli.ReadFile("B5A2.EXE"));

    const auto info = cli.Run({"info", "out/B5A2.EXE"});
    // Model 1 has the note FLASH-ALL and reports flash_all yes, where model 0 with RELEASE reports
    // false. The setting matters at the end of a flash, when such a package burns with code A0
    // instead of 80.
    EXPECT_TRUE(Contains(info.out, "note: FLASH-ALL\n"));
    EXPECT_TRUE(Contains(info.out, "flash_all: yes\n"));
    EXPECT_TRUE(Contains(info.out, "method: plain\nmarker_offset: none\n"));
}

TEST_F(CliWithSamples, BuildRefusesBadInputAndReportsAFailedBuild) {
    cli.WriteFile("A1ZZ.BIN", std::string(524289, '\x11'));  // longer than the image area
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string err;
        std::string out = "";
    };
    const std::string templateProgram = FWPAK_TEMPLATE_PROGRAM;
    // The refusals leave the standard output empty and give their reason on the error stream. The
    // last row is the exception: --any-size lifts the size check, the build starts, and it then
    // fails because 524289 bytes do not fit into 524288. That is a failed build, so code and
    // stream differ, and the option is seen not to enlarge the image area.
    const Case cases[] = {
        {{"--model", "2", "--image", "A1B3.BIN"},
         kBadInput,
         "fwpak-cli: --model 2: Fwpak.INI has 2 models, 0 to 1 (see fwpak-cli models)\n"},
        {{"--model", "-1", "--image", "A1B3.BIN"},
         kBadInput,
         "fwpak-cli: --model -1: Fwpak.INI has 2 models, 0 to 1 (see fwpak-cli models)\n"},
        {{"--model", "0", "--image", "A1XX.BIN"},
         kBadInput,
         "fwpak-cli: A1XX.BIN: No such file or directory\n"},
        {{"--model", "1", "--image", "A1B3.BIN"},
         kBadInput,
         "fwpak-cli: A1B3.BIN does not match the BINMask B5*.BIN of model 1 (CDW-5224)\n"},
        {{"--model", "0", "--image", "A1B3.BIN", "--out-dir", "nowhere"},
         kBadInput,
         "fwpak-cli: nowhere: not a directory\n"},
        {{"--model", "0", "--image", "A1B3.BIN", "--template", "A1C5.BIN"},
         kBadInput,
         "fwpak-cli: A1C5.BIN: not a template of this build (its key-word is not in it)\n"},
        {{"--model", "0", "--image", "A1B3.BIN", "--template", "none.exe"},
         kBadInput,
         "fwpak-cli: none.exe: No such file or directory\n"},
        {{"--model", "0", "--image", "A1ZZ.BIN", "--template", templateProgram},
         kBadInput,
         "fwpak-cli: A1ZZ.BIN: 524289 bytes, no package region of this build in it; a firmware "
         "image fills the image area (524288 bytes); build from it anyway with --any-size\n"},
        {{"--model", "0", "--image", "A1ZZ.BIN", "--template", templateProgram, "--any-size"},
         kFailed,
         "",
         "Building A1ZZ.BIN  Please wait... \nBuilding fail: A1ZZ.BIN is 524289 bytes long, "
         "longer than the image area of 524288 bytes\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"build", "--db", "Fwpak.INI"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto run = cli.Run(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, c.out);
    }
    const auto missingDatabase =
        cli.Run({"build", "--db", "None.INI", "--model", "0", "--image", "A1B3.BIN"});
    EXPECT_EQ(missingDatabase.exitCode, kBadInput);
    EXPECT_EQ(missingDatabase.err, "Can't load " + cli.Path("None.INI").string() +
                                       "\nfwpak-cli: " + cli.Path("None.INI").string() +
                                       ": No such file or directory\n");
    // No flasher was left behind by any of them.
    EXPECT_FALSE(std::filesystem::exists(cli.Path("A1B3.EXE")));
    // A1ZZ.BIN is the one image above whose build actually began, so this is where a partly
    // written file could remain. Both checks have to stand before the BuildFlasher call below,
    // which creates A1B3.EXE.
    EXPECT_FALSE(std::filesystem::exists(cli.Path("A1ZZ.EXE")));

    // A flasher is no template.
    BuildFlasher(0, "A1B3.BIN");
    // The image is A1C5.BIN so that the output would be A1C5.EXE and not the very file that is
    // given as the template.
    const auto fromFlasher = cli.Run({"build", "--db", "Fwpak.INI", "--model", "0", "--image",
                                      "A1C5.BIN", "--template", "A1B3.EXE"});
    EXPECT_EQ(fromFlasher.exitCode, kBadInput);
    EXPECT_EQ(fromFlasher.err,
              "fwpak-cli: A1B3.EXE: a flasher, not a template (its package is filled in)\n");
}

// A text renamed to an image's name is no firmware: build refuses it unless told to take any
// size, and leaves no flasher behind.
TEST_F(CliWithSamples, BuildTakesOnlyImagesThatFillTheImageAreaUnlessToldOtherwise) {
    cli.WriteFile("A1XX.BIN", "root:x:0:0:root:/root:/bin/bash\n");
    const std::vector<std::string> build = {"build",    "--db",       "Fwpak.INI",
                                            "--model",  "0",          "--image",
                                            "A1XX.BIN", "--template", FWPAK_TEMPLATE_PROGRAM};
    const auto refused = cli.Run(build);
    EXPECT_EQ(refused.exitCode, kBadInput);
    EXPECT_EQ(refused.err,
              "fwpak-cli: A1XX.BIN: 32 bytes, no package region of this build in it; a firmware "
              "image fills the image area (524288 bytes); build from it anyway with --any-size\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_FALSE(std::filesystem::exists(cli.Path("A1XX.EXE")));

    std::vector<std::string> anySize = build;
    anySize.push_back("--any-size");
    const auto built = cli.Run(anySize);
    EXPECT_EQ(built.exitCode, kDone) << built.err;
    // The flasher records the image's real length of 32 bytes, not the size of the area it sits
    // in, so info can show that the package is unusually small.
    EXPECT_TRUE(Contains(cli.Run({"info", "A1XX.EXE"}).out, "image_size: 32\n"));
}

TEST_F(CliWithSamples, FlashRunsTheWholeSequenceAndTracesEveryCommand) {
    BuildFlasher(0, "A1B3.BIN");
    const auto run = Flash("A1B3.EXE", CriticalDrive());
    EXPECT_EQ(run.exitCode, kDone) << run.out << run.err;
    EXPECT_EQ(run.out, "");

    // The window's texts in the window's order, on the error stream: the standard output is
    // left to the result (--json).
    const std::vector<std::string> expected = {
        "[Warning] ZEV Windows Flash utility\n\nWARNING:\n\nThis flash utility only supports "
        "NORDA CDW-4816 drive with firmware:A100-A1ZZ\n",
        "Do you wish to continue?\nYes/No [No]? Yes\n",
        "NORDA Flash Utility V1.049 CDW-4816\nSelect the NORDA drive you want to update:\n"
        "  > 0-0-0 D: NORDA   CDW-4816        A150\n",
        "[Question] ZEV Windows Flash utility\n\nUpdate Firmware A150 to A1B3 ?\nYes/No [No]? "
        "Yes\n",
        "Write profile to drive's DRAM... \n",
        "Write BIN to drive's DRAM... \n",
        "Drive entry critical... \n",
        "Read back and Verify drive's DRAM... \n",
        "Don't turn off the system, Flash is in progress...\n",
        "Flash Completed.\n",
        "The system needs to be restarted for the changes to take effect ?\n"
        "Yes/No [No]? No (this tool never restarts the machine)\n",
        "Drive list now shows:\n    0-0-0 D: NORDA   CDW-4816        A1B3\n",
    };
    // Each search begins behind the previous match, which enforces the order and still allows
    // other text in between. The assertion inside the loop must be fatal: after a miss, npos plus
    // the length would wrap and the next search would begin at a meaningless position.
    std::size_t from = 0;
    for (const auto& part : expected) {
        const auto at = run.err.find(part, from);
        ASSERT_NE(at, std::string::npos) << "missing or out of order:\n" << part << "\n" << run.err;
        from = at + part.size();
    }

    const auto lines = cli.TraceLines();
    ASSERT_FALSE(lines.empty());
    // A trace line has four parts: the 12 command bytes, the direction and length of the data, the
    // sense bytes and the result. In this INQUIRY the command byte 80 is the 128 of "in 128".
    EXPECT_EQ(lines.front(), "12 00 00 00 80 00 00 00 00 00 00 00 | in 128 | 00 00 00 | ok");
    EXPECT_EQ(lines[2], "1B 00 00 00 03 00 00 00 00 00 00 00 | in 0 | 00 00 00 | ok");
    // Two readiness polls answered "becoming ready".
    EXPECT_EQ(Count(lines, "4E 00 00 00 00 00 00 00 00 00 00 00 | in 0 | 02 04 01 | sense"), 2u);
    // 32 image blocks written and read back, from offset 0 to 0x7C000.
    const auto blocks = [&](const std::string& command, const char* direction) {
        // A line counts only if it has the command prefix, moves 16384 bytes in the given
        // direction and ended well. The length keeps out the other buffer commands: the profile
        // read is 1284 bytes, the critical-state command moves none and the burn reads 16. 32
        // blocks of 16384 make up the 524288 bytes of the image.
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(command, 0) == 0 &&
                   line.find(std::string(" | ") + direction + " 16384 | 00 00 00 | ok") !=
                       std::string::npos;
        });
    };
    EXPECT_EQ(blocks("3B 05 01 ", "out"), 32);
    EXPECT_EQ(blocks("3C 01 01 ", "in"), 32);
    // Command bytes 3 to 5 hold the offset and 6 to 8 the length. 07 C0 00 is 507904, or 31 times
    // 16384, so this is the last block, and it must be sent exactly once.
    EXPECT_EQ(Count(lines, "3B 05 01 07 C0 00 00 40 00 00 00 00 | out 16384 |"), 1u);
    // Then the burn, and the INQUIRY that refreshes the drive list with the new revision.
    ASSERT_GE(lines.size(), 2u);
    // Byte 9 tells the commands without image data apart: 7F enters the critical state, 80 burns,
    // and A0 burns a FLASH-ALL package. The burn has to be the last command but one, after the
    // whole image has been read back and compared.
    EXPECT_EQ(lines[lines.size() - 2],
              "3B 05 01 00 00 00 00 00 00 80 00 00 | in 16 | 00 00 00 | ok");
    EXPECT_EQ(lines.back(), lines.front());
}

TEST_F(CliWithSamples, AFailedDriveExits1AndIsNeverToldToBurn) {
    BuildFlasher(0, "A1B3.BIN");
    // The window's message stays as it is; a drive command's failure is followed by one line
    // that says its numbers in words.
    struct Case {
        std::string fault;
        std::string status;
        // Empty means that the last trace line is not compared. Where it is given, it also shows
        // that the run stopped there, since no later command follows the failed one.
        std::string failedLine;
        std::string message;
    };
    // The occurrence numbers follow from the sequence. For 3B, the first is the profile, 2 to 33
    // are the image blocks, 34 enters the critical state and 35 is the burn. Occurrence 5 is thus
    // block 3, at offset 3 times 16384, the 00 C0 00 of its trace line. For 3C, the first reads
    // the profile back and the blocks follow. Adding a buffer command to the flash sequence shifts
    // all of these numbers.
    const Case cases[] = {
        {R"({"opcode": "3B", "occurrence": 5, "sense": "03 0C 00"})",
         "Write BIN to drive's DRAM... , Fail! \n",
         "3B 05 01 00 C0 00 00 40 00 00 00 00 | out 16384 | 03 0C 00 | sense",
         "[Message]\nWrite Buffer> 03 0C 00. 02, 0000\n"
         "Sense: MEDIUM ERROR, write error. Status: CHECK CONDITION.\n[OK]\n"},
        {R"({"opcode": "3B", "occurrence": 3, "transport": "timeout"})",
         "Write BIN to drive's DRAM... , Fail! \n",
         "3B 05 01 00 40 00 00 40 00 00 00 00 | out 16384 | 00 00 00 | fail",
         "[Message]\nWrite Buffer> 00 00 00. 00, 006E\n"
         "Sense: none. Status: GOOD. Error 006E: Simulated time-out.\n[OK]\n"},
        {R"({"opcode": "3B", "occurrence": 34, "sense": "05 24 00"})",
         "Drive entry critical... , Fail! \n",
         "3B 05 01 00 00 00 00 00 00 7F 00 00 | in 0 | 05 24 00 | sense",
         "[Message]\nEntry critical> 05 24 00. 02, 0000\n"
         "Sense: ILLEGAL REQUEST, invalid field in CDB. Status: CHECK CONDITION.\n[OK]\n"},
        {R"({"opcode": "3C", "occurrence": 4, "corrupt_offset": 100})",
         "Read back and Verify drive's DRAM... , Compare BIN and DRAM Fail! \n", "",
         "[Message]\nCompare BIN and DRAM fail!\n[OK]\n"},
        // CHECK CONDITION with an empty sense: the drive did not complete the command.
        {R"({"opcode": "DF", "occurrence": 1, "sense": "00 00 00"})", ", Fail! \n",
         "DF 11 00 00 00 00 00 00 00 00 00 00 | in 128 | 00 00 00 | sense", ""},
        {R"({"opcode": "3B", "occurrence": 1, "sense": "00 00 00"})", ", Fail! \n", "", ""},
        {R"({"opcode": "3B", "occurrence": 34, "sense": "00 00 00"})", ", Fail! \n",
         "3B 05 01 00 00 00 00 00 00 7F 00 00 | in 0 | 00 00 00 | sense", ""},
        // GOOD with less data than asked for, on each command whose answer is read: the zeros
        // in place of the rest never pass the comparison, however much of the image is zero.
        {R"({"opcode": "3C", "occurrence": 4, "short_transfer": 12288})",
         "Read back and Verify drive's DRAM... , Read Fail! \n", "",
         "[Message]\nRead Buffer> 00 00 00. 00, E0000004\n"
         "Sense: none. Status: GOOD. Error E0000004: The drive sent 12288 of the 16384 bytes the "
         "command asked for.\n[OK]\n"},
        {R"({"opcode": "3C", "occurrence": 1, "short_transfer": 0})",
         "Read back and Verify drive's DRAM... , Valid Profile Fail!\n", "",
         "[Message]\nRead Profile> 00 00 00. 00, E0000004\n"
         "Sense: none. Status: GOOD. Error E0000004: The drive sent 0 of the 1284 bytes the "
         "command asked for.\n[OK]\n"},
        {R"({"opcode": "DF", "occurrence": 1, "short_transfer": 4})", ", Fail! \n",
         "DF 11 00 00 00 00 00 00 00 00 00 00 | in 128 | 00 00 00 | ok",
         "[Message]\nRead Flash ID> 00 00 00. 00, E0000004\n"
         "Sense: none. Status: GOOD. Error E0000004: The drive sent 4 of the 128 bytes the "
         "command asked for.\n[OK]\n"},
    };
    for (const auto& c : cases) {
        const auto run = Flash("A1B3.EXE", CriticalDrive(R"(, "faults": [)" + c.fault + "]"));
        EXPECT_EQ(run.exitCode, kFailed) << c.fault;
        EXPECT_TRUE(Contains(run.err, c.status)) << run.err;
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_FALSE(Contains(run.err, "Flash Completed."));
        const auto lines = cli.TraceLines();
        if (!c.failedLine.empty()) {
            EXPECT_EQ(lines.back(), c.failedLine);
        }
        // This is the check that matters in every row: whatever went wrong, the burn command is
        // not in the trace. The prefix runs up to byte 9, so the critical-state command with 7F
        // there is not counted.
        EXPECT_EQ(Count(lines, "3B 05 01 00 00 00 00 00 00 80"), 0u) << "burn sent";
    }
}

// -v shows each command as it ends, with its device, as the trace records it; -q and -y are
// taken after the command too.
TEST_F(CliWithSamples, VerboseShowsEachCommandAsTheTraceRecordsIt) {
    BuildFlasher(0, "A1B3.BIN");
    const auto verbose = Flash("A1B3.EXE", CriticalDrive(), {"-v"});
    EXPECT_EQ(verbose.exitCode, kDone) << verbose.err;
    std::vector<std::string> shown;
    std::istringstream out(verbose.err);
    for (std::string line; std::getline(out, line);) {
        // The path "sim:D" and two blanks are 7 characters; cutting them off leaves the line as
        // the trace file has it. Comparing the two lists whole then covers number, order and
        // content of the commands.
        if (line.rfind("sim:D  ", 0) == 0) shown.push_back(line.substr(7));
    }
    EXPECT_EQ(shown, cli.TraceLines());
    // The flash is shown on the error stream: the standard output is for --json.
    EXPECT_EQ(verbose.out, "");
    // The first command is shown before the drive list, the burn before its status.
    EXPECT_LT(verbose.err.find("sim:D  12 00"), verbose.err.find("Select the NORDA drive"));
    // The command must appear before the result that depends on it, so a user who watches sees the
    // burn go out before it is reported as completed.
    EXPECT_LT(verbose.err.find("sim:D  3B 05 01 00 00 00 00 00 00 80"),
              verbose.err.find("Flash Completed."));

    cli.WriteFile("machine.json", CriticalDrive());
    const auto quiet = cli.Run({"flash", "A1B3.EXE", "--sim", "machine.json", "-y", "-q"});
    EXPECT_EQ(quiet.exitCode, kDone) << quiet.err;
    EXPECT_FALSE(Contains(quiet.err, "sim:D"));
    // Quiet drops the command lines but not the questions: what was asked, and the Yes that --yes
    // gave, stay on record.
    EXPECT_TRUE(Contains(quiet.err, "Update Firmware A150 to A1B3 ?\nYes/No [No]? Yes\n"));
}

// A burn the drive answers with CHECK CONDITION and an empty sense did not happen: the run
// fails and the drive keeps its old revision.
TEST_F(CliWithSamples, ABurnAnsweredWithCheckConditionIsNotCompleted) {
    BuildFlasher(0, "A1B3.BIN");
    // Occurrence 35 is the burn itself: one profile write, 32 image blocks and the critical-state
    // command come before it. That is why the exit code here is kBurnFailed and not the kFailed of
    // the earlier faults.
    const auto run = Flash("A1B3.EXE", CriticalDrive(R"(, "faults": [{"opcode": "3B",
        "occurrence": 35, "sense": "00 00 00"}])"));
    EXPECT_EQ(run.exitCode, kBurnFailed) << run.err;
    EXPECT_TRUE(Contains(run.err, "Flash Fail.")) << run.err;
    EXPECT_FALSE(Contains(run.err, "Flash Completed."));
    const auto lines = cli.TraceLines();
    ASSERT_FALSE(lines.empty());
    // The burn is the last line here. The INQUIRY that closes a successful run, to show the new
    // revision, does not follow a failed burn.
    EXPECT_EQ(lines.back(), "3B 05 01 00 00 00 00 00 00 80 00 00 | in 16 | 00 00 00 | sense");
}

TEST_F(CliWithSamples, NothingToFlashExits3) {
    BuildFlasher(0, "A1B3.BIN");
    // The only drive's revision is outside the package's range.
    const auto outside = Flash("A1B3.EXE", R"({"drives": [
        {"vendor": "NORDA", "product": "CDW-4816", "revision": "B150"},
        {"vendor": "OTHERCO", "product": "DVD-RW 9000", "revision": "1.00"}]})");
    EXPECT_EQ(outside.exitCode, kNothingDone);
    // The message lists every drive found, the other vendor's included, so the user can see why
    // none qualified: B150 lies outside A100-A1ZZ.
    EXPECT_TRUE(Contains(outside.err,
                         "Detected drives:\n"
                         "-----------------------------------------------------------\n"
                         "0-0-0 D: NORDA   CDW-4816        B150\n"
                         "0-0-0 E: OTHERCO DVD-RW 9000     1.00\n[OK]\n"));
    // No drive was eligible, so not a single command was recorded.
    EXPECT_EQ(cli.ReadFile("trace.txt"), "");

    const auto noDrive = Flash("A1B3.EXE", R"({"drives": []})");
    EXPECT_EQ(noDrive.exitCode, kNothingDone);
    EXPECT_TRUE(Contains(noDrive.err, "\nCan't find ATAPI Drive !\n"));

    // The second edition refuses a drive whose revision begins with another letter.
    BuildFlasher(1, "B5A2.BIN", FWPAK_TEMPLATE2_PROGRAM);
    // The new firmware is B5A2 and the drive reports C100, so the first letters differ. The next
    // test uses the same model and edition with a B510 drive and goes through.
    const auto refused =
        Flash("B5A2.EXE",
              R"({"drives": [{"vendor": "NORDA", "product": "CDW-5224", "revision": "C100"}]})",
              {"--edition", "2"});
    EXPECT_EQ(refused.exitCode, kNothingDone);
    EXPECT_TRUE(Contains(refused.err, "NOT support this drive !!!"));
    // The prefix "3B " covers every WRITE BUFFER, not just the burn, so the refusal comes before
    // any firmware data is written to the drive.
    EXPECT_EQ(Count(cli.TraceLines(), "3B "), 0u);
}

TEST_F(CliWithSamples, FlashAllPackagesBurnWithTheOtherCode) {
    BuildFlasher(1, "B5A2.BIN", FWPAK_TEMPLATE2_PROGRAM);
    const auto run =
        Flash("B5A2.EXE",
              R"({"drives": [{"vendor": "NORDA", "product": "CDW-5224", "revision": "B510"}]})",
              {"--edition", "2"});
    EXPECT_EQ(run.exitCode, kDone) << run.err;
    EXPECT_FALSE(Contains(run.err, "restarted"));  // the second edition offers no restart
    // Byte 9 is A0 where a package without FLASH-ALL has 80. Exactly one such burn is expected.
    EXPECT_EQ(
        Count(cli.TraceLines(), "3B 05 01 00 00 00 00 00 00 A0 00 00 | in 16 | 00 00 00 | ok"), 1u);
}

// The machine descriptions shipped as examples do what the README says of them.
TEST_F(CliWithSamples, TheExampleMachines) {
    // These machine files are shipped to users, not written by the test, so whoever edits them has
    // to keep this listing and both outcomes true. The same flasher is used twice: it completes on
    // machine.json and fails while the image is written on faulty-machine.json, which still counts
    // as a failure before the burn.
    const std::string examples = FWPAK_CLI_EXAMPLES;
    const auto drives = cli.Run({"drives", "--sim", examples + "/machine.json"});
    EXPECT_EQ(drives.exitCode, kDone) << drives.err;
    EXPECT_EQ(drives.out,
              "sim:D  0-0-0 D: NORDA   CDW-4816        A150\n"
              "sim:E  0-0-0 E: NORDA   CDW-5224        B510\n"
              "sim:F  0-0-0 F: OTHERCO DVD-RW 9000     1.00\n");

    BuildFlasher(0, "A1B3.BIN");
    const auto flashed =
        cli.Run({"flash", "A1B3.EXE", "--sim", examples + "/machine.json", "--yes"});
    EXPECT_EQ(flashed.exitCode, kDone) << flashed.err;
    const auto failed =
        cli.Run({"flash", "A1B3.EXE", "--sim", examples + "/faulty-machine.json", "--yes"});
    EXPECT_EQ(failed.exitCode, kFailed) << failed.err;
    EXPECT_TRUE(Contains(failed.err, "Write BIN to drive's DRAM... , Fail! \n"));
}

TEST_F(CliWithSamples, AFlasherCutShortIsNotFlashed) {
    BuildFlasher(0, "A1B3.BIN");
    const std::string flasher = cli.ReadFile("A1B3.EXE");
    const auto image = flasher.find(cli.ReadFile("A1B3.BIN"));
    ASSERT_NE(image, std::string::npos);
    // The cut falls 1000 bytes into the image, so the header in front of it is complete. The file
    // is therefore recognised as a flasher, and only its image is short.
    cli.WriteFile("CUT.EXE", flasher.substr(0, image + 1000));

    const auto info = cli.Run({"info", "CUT.EXE"});
    EXPECT_EQ(info.exitCode, kDone);
    EXPECT_TRUE(Contains(info.out, "kind: flasher\n"));
    // info can still describe the file and so ends as done with a warning, whereas flash, which
    // would need every byte of the image, treats the same file as bad input.
    EXPECT_EQ(info.err, "fwpak-cli: warning: CUT.EXE: the file ends inside the package's image\n");

    const auto flash = Flash("CUT.EXE", CriticalDrive());
    EXPECT_EQ(flash.exitCode, kBadInput);
    EXPECT_EQ(flash.err, "fwpak-cli: CUT.EXE: the file ends inside the package\n");
    EXPECT_EQ(flash.out, "");
}

TEST_F(CliWithSamples, FlashRefusesBadMachineFilesAndUnwritableTraces) {
    BuildFlasher(0, "A1B3.BIN");
    // The comma behind the array makes the text invalid JSON. The drive also lacks its product and
    // revision, but the syntax error is the one reported, as keys can be checked only after
    // parsing.
    const auto badJson = Flash("A1B3.EXE", R"({"drives": [{"vendor": "NORDA"}], })");
    EXPECT_EQ(badJson.exitCode, kBadInput);
    EXPECT_TRUE(Contains(badJson.err, "fwpak-cli: machine.json: not valid JSON: "));
    EXPECT_EQ(badJson.out, "");

    cli.WriteFile("machine.json", CriticalDrive());
    // A directory cannot be opened for writing by any user, so this provokes the error without
    // relying on file permissions, which a test run as root would bypass.
    std::filesystem::create_directory(cli.Path("trace-dir"));
    const auto trace =
        cli.Run({"flash", "A1B3.EXE", "--sim", "machine.json", "--yes", "--trace", "trace-dir"});
    EXPECT_EQ(trace.exitCode, kBadInput);
    EXPECT_EQ(trace.err, "fwpak-cli: trace-dir: cannot write the trace: Is a directory\n");
    EXPECT_EQ(trace.out, "");
}

TEST_F(CliProcess, DemoFlashesTheSimulatedDriveWithTheNewFirmware) {
    const auto run = cli.Run({"demo"});
    EXPECT_EQ(run.exitCode, kDone) << run.out << run.err;
    // Only the presence of these parts is checked, not their order. Unlike the flash command, the
    // demo shows the flashing texts on its standard output, together with its own headings.
    for (const char* part :
         {"=== 1. Sample data ===", "=== 2. Model database ===",
          "    0  A100-A1ZZ NORDA   CDW-4816\n",
          "=== 3. Build the flasher ===", "Build A1B3.EXE complete!\n",
          "=== 4. Flash a simulated drive ===", "Write profile to drive's DRAM... \n",
          "Drive entry critical... \n", "Flash Completed.\n", "=== 5. Check the drive ===",
          "Drive D: its flash memory holds A1B3.BIN byte for byte (524288 bytes); it now reports "
          "firmware A1B3.\n"}) {
        EXPECT_TRUE(Contains(run.out, part)) << part;
    }
    // The scratch directory is announced as one, and is gone.
    const auto written = run.out.find("Written to ");
    ASSERT_NE(written, std::string::npos);
    const auto end =
        run.out.find(" (a scratch directory, removed at the end; --keep DIR keeps it):\n", written);
    ASSERT_NE(end, std::string::npos);
    // "Written to " is 11 characters long, so the path lies between that and the remark in
    // brackets. The name differs from run to run and can be learned only from the output; it is
    // then used to check both the closing message and that the directory is really gone.
    const std::string scratch = run.out.substr(written + 11, end - written - 11);
    EXPECT_TRUE(Contains(run.out, "\nThe scratch directory " + scratch + " is removed now.\n"));
    EXPECT_FALSE(std::filesystem::exists(scratch));
}

TEST_F(CliProcess, DemoKeepsTheSampleDataAndTheFlasherWhereAsked) {
    // A directory that does not exist yet is made; a second run over the kept files is refused
    // (it would replace them).
    const auto run = cli.Run({"demo", "--keep", "kept/here"});
    EXPECT_EQ(run.exitCode, kDone) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "Written to kept/here:\n")) << run.out;
    EXPECT_TRUE(Contains(run.out,
                         "\nKept in kept/here: the sample data and the flasher "
                         "A1B3.EXE.\n"));
    EXPECT_FALSE(Contains(run.out, "removed"));
    EXPECT_EQ(cli.Run({"demo", "--keep", "kept/here"}).exitCode, kBadInput);
    // This comes after the refused second run, so it also shows that the refusal left the kept
    // files in place. The fixture copies no samples, which means that all five files were made by
    // the demo.
    for (const char* name : {"Fwpak.INI", "A1B3.BIN", "A1C5.BIN", "B5A2.BIN", "A1B3.EXE"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(cli.Path("kept/here") / name)) << name;
    }
    // The kept flasher is a flasher of the demo's image.
    const auto info = cli.Run({"info", "kept/here/A1B3.EXE"});
    EXPECT_EQ(info.exitCode, kDone);
    EXPECT_TRUE(Contains(info.out, "kind: flasher\n")) << info.out;

    cli.WriteFile("a-file", "x");
    const auto notADirectory = cli.Run({"demo", "--keep", "a-file"});
    EXPECT_EQ(notADirectory.exitCode, kBadInput);
    // An existing file in place of the directory is refused with the system's reason, unlike a
    // missing path, which is created with its parent.
    EXPECT_EQ(notADirectory.err, "fwpak-cli: a-file: Not a directory\n");
}

TEST_F(CliProcess, VersionNamesTheProgramAndItsVersion) {
    for (const char* flag : {"--version", "-V"}) {
        const auto run = cli.Run({flag});
        EXPECT_EQ(run.exitCode, kDone) << flag;
        // FWPAK_VERSION is joined to the text around it by the compiler, so it has to be defined
        // as a string literal, quotes included.
        EXPECT_EQ(run.out, "fwpak-cli " FWPAK_VERSION "\n") << flag;
    }
}

}  // namespace
}  // namespace fwpak::test
