// fwpak-cli flash does not burn on --yes alone what a user may not mean: a package that accepts
// any drive, an image that does not fill the image area, a drive whose flash chip matches no
// profile entry. Each is refused before anything is written to the drive, naming the flag that
// lets it through; with the flag the flash goes on and the JSON result says what it allowed.
// A package whose image is empty or longer than the image area is bad input, both alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace fwpak::test {
namespace {

// The first sample model takes NORDA CDW-4816 (critical method); 37 8C is its chip.
std::string Machine(const std::string& flashId, const std::string& revision = "A150") {
    return R"({"drives": [{"vendor": "NORDA", "product": "CDW-4816", "revision": ")" + revision +
           R"(", "flash_id": ")" + flashId + R"("}]})";
}

const char* const kAnyRevisionDatabase =
    "[MODEL00]\nModel=CDW-4816\nInquiry=NORDA   CDW-4816\nFW-Range=---------\n"
    "BINMask=A1*.BIN\nVendor=NORDA\nNote=RELEASE\n";

const char* const kAnyDriveDatabase =
    "[MODEL00]\nModel=CDW-4816\nInquiry=--\nFW-Range=A100-A1ZZ\nBINMask=A1*.BIN\n"
    "Vendor=NORDA\nNote=RELEASE\n";

// Where the package's ImageSize field lies in a flasher: 148 bytes into the region, whose
// Inquiry field (40 bytes in) names the sample drive.
constexpr std::size_t kInquiryOffset = 40;
constexpr std::size_t kImageSizeOffset = 148;

class FlashConsent : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"Fwpak.INI", "A1B3.BIN"}) cli.CopySample(name);
        cli.WriteFile("Any.INI", kAnyDriveDatabase);
        cli.WriteFile("AnyRevision.INI", kAnyRevisionDatabase);
        std::filesystem::create_directories(cli.Path("any"));
        std::filesystem::create_directories(cli.Path("anyrevision"));
        // A short image: the sample's first 100000 bytes, under a name the mask takes.
        cli.WriteFile("A1S1.BIN", cli.ReadFile("A1B3.BIN").substr(0, 100000));
        cli.WriteFile("machine.json", Machine("37 8C 00 01"));
        cli.WriteFile("unknown.json", Machine("12 34 00 00"));
        Build({"--db", "Fwpak.INI", "--image", "A1B3.BIN"});                    // A1B3.EXE
        Build({"--db", "Fwpak.INI", "--image", "A1S1.BIN", "--any-size"});      // A1S1.EXE
        Build({"--db", "Any.INI", "--image", "A1B3.BIN", "--out-dir", "any"});  // any/A1B3.EXE
        Build({"--db", "AnyRevision.INI", "--image", "A1B3.BIN", "--out-dir", "anyrevision"});
    }

    void Build(std::vector<std::string> more) {
        std::vector<std::string> arguments = {"build", "--model", "0", "--template",
                                              FWPAK_TEMPLATE_PROGRAM};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const auto run = cli.Run(arguments);
        ASSERT_EQ(run.exitCode, kDone) << run.out << run.err;
    }

    // A copy of A1B3.EXE whose package says its image is `size` bytes long.
    void WriteWithImageSize(const std::string& name, uint32_t size) {
        std::string flasher = cli.ReadFile("A1B3.EXE");
        const std::size_t inquiry = flasher.find("NORDA   CDW-4816        ");
        ASSERT_NE(inquiry, std::string::npos);
        const std::size_t field = inquiry - kInquiryOffset + kImageSizeOffset;
        ASSERT_EQ(flasher.substr(field, 4), std::string("\x00\x00\x08\x00", 4));
        for (int i = 0; i < 4; ++i) flasher[field + i] = static_cast<char>(size >> (8 * i));
        cli.WriteFile(name, flasher);
    }

    CliRunner cli;
};

TEST_F(FlashConsent, EachBurnNobodyAskedForIsRefusedUntilItsFlagIsGiven) {
    struct Case {
        const char* name;
        const char* flasher;
        const char* machine;
        const char* flag;
        const char* refusal;  // the error that names the flag
        const char* allowed;  // the JSON result's entry with the flag
    };
    const Case cases[] = {
        {"any drive", "any/A1B3.EXE", "machine.json", "--allow-any-drive",
         "a package that accepts any drive (Inquiry \"--\"): the chosen drive is flashed "
         "whatever it is; add --allow-any-drive to flash it",
         R"json({
      "flag": "--allow-any-drive",
      "allowed": "a package that accepts any drive (Inquiry \"--\"): the chosen drive is flashed whatever it is"
    })json"},
        {"short image", "A1S1.EXE", "machine.json", "--allow-short-image",
         "the package holds an image of 100000 bytes, which does not fill the image area "
         "(524288 bytes); add --allow-short-image to flash it",
         R"json({
      "flag": "--allow-short-image",
      "allowed": "an image of 100000 bytes, which does not fill the image area (524288 bytes)"
    })json"},
        {"unknown chip", "A1B3.EXE", "unknown.json", "--allow-unknown-chip",
         "the drive's flash chip (12 34 00 00) matches no entry of the profile table: an empty "
         "profile would be written and burnt; nothing was written to the drive; add "
         "--allow-unknown-chip to flash it",
         R"json({
      "flag": "--allow-unknown-chip",
      "allowed": "an empty profile written and burnt: the drive's flash chip (12 34 00 00) matches no entry of the profile table"
    })json"},
    };
    // The drive list's INQUIRYs, what quiets the drive, its flash id asked, and nothing after
    // the answer: no WRITE BUFFER.
    const std::vector<std::string> untilTheChip = {
        "12 00 00 00 80 00 00 00 00 00 00 00 | in 128 | 00 00 00 | ok",
        "12 00 00 00 80 00 00 00 00 00 00 00 | in 128 | 00 00 00 | ok",
        "1B 00 00 00 03 00 00 00 00 00 00 00 | in 0 | 00 00 00 | ok",
        "00 00 00 00 00 00 00 00 00 00 00 00 | in 0 | 02 3A 00 | sense",
        "4E 00 00 00 00 00 00 00 00 00 00 00 | in 0 | 00 00 00 | ok",
        "4E 00 00 00 00 00 00 00 00 00 00 00 | in 0 | 00 00 00 | ok",
        "1B 00 00 00 00 00 00 00 00 00 00 00 | in 0 | 00 00 00 | ok",
        "DF 11 00 00 00 00 00 00 00 00 00 00 | in 128 | 00 00 00 | ok",
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> base = {"flash", c.flasher, "--sim",   c.machine,
                                               "--yes", "--json",  "--trace", "trace.txt"};
        std::filesystem::remove(cli.Path("trace.txt"));
        const auto refused = cli.Run(base);
        EXPECT_EQ(refused.exitCode, kNothingDone) << refused.err;
        EXPECT_TRUE(Contains(refused.err, std::string("fwpak-cli: ") + c.refusal + "\n"))
            << refused.err;
        EXPECT_TRUE(Contains(refused.out, R"("status": "nothing-done")")) << refused.out;
        EXPECT_TRUE(Contains(refused.out, R"("burn_sent": false)")) << refused.out;
        EXPECT_TRUE(Contains(refused.out, R"("failed_phase": null)")) << refused.out;
        std::string inJson = c.refusal;
        for (std::size_t at = 0; (at = inJson.find('"', at)) != std::string::npos; at += 2) {
            inJson.insert(at, "\\");
        }
        EXPECT_TRUE(Contains(refused.out, R"("message": ")" + inJson + "\",")) << refused.out;
        EXPECT_TRUE(Contains(refused.out, R"("allowed_by_flags": [])")) << refused.out;
        EXPECT_FALSE(Contains(refused.err, "Flash Completed."));
        EXPECT_FALSE(Contains(refused.err, "Fail!"));
        if (std::string(c.flag) == "--allow-unknown-chip") {
            EXPECT_EQ(cli.TraceLines(), untilTheChip);
        } else {
            // Refused before the drive was opened: the trace was never started.
            EXPECT_FALSE(std::filesystem::exists(cli.Path("trace.txt")));
        }

        std::vector<std::string> allowed = base;
        allowed.push_back(c.flag);
        const auto flashed = cli.Run(allowed);
        EXPECT_EQ(flashed.exitCode, kDone) << flashed.err;
        EXPECT_TRUE(Contains(flashed.out,
                             std::string("\"allowed_by_flags\": [\n    ") + c.allowed + "\n  ]"))
            << flashed.out;
        EXPECT_TRUE(Contains(flashed.err, "Flash Completed."));
    }
}

// --yes answers the upgrade only, by the revisions themselves: a package that accepts any
// revision (FW-Range ---------) needs --allow-older for a downgrade and --allow-reinstall for the
// same firmware again, as a package for a range does. The flag that let the flash through is in
// the JSON result; one that answered nothing is not.
TEST_F(FlashConsent, OlderAndSameFirmwareNeedTheirFlagsWhateverRevisionsThePackageAccepts) {
    const std::string older =
        "the package's firmware A1B3 is older than the drive's A1Z0; --yes does not answer that: "
        "add --allow-older to flash it";
    const std::string same =
        "the drive has the package's firmware A1B3 already; --yes does not answer that: add "
        "--allow-reinstall to flash it again";
    const std::string olderAllowed = R"json([
    {
      "flag": "--allow-older",
      "allowed": "the package's firmware A1B3, older than the drive's A1Z0"
    }
  ])json";
    const std::string sameAllowed = R"json([
    {
      "flag": "--allow-reinstall",
      "allowed": "the package's firmware A1B3 again, which the drive has already"
    }
  ])json";
    struct Case {
        const char* revision;
        std::vector<std::string> flags;
        int exitCode;
        std::string refusal;  // or, when flashed, the JSON result's list
    };
    const Case cases[] = {
        {"A150", {}, kDone, "[]"},
        {"A150", {"--allow-older", "--allow-reinstall"}, kDone, "[]"},
        {"A1Z0", {}, kNothingDone, older},
        {"A1Z0", {"--allow-reinstall"}, kNothingDone, older},
        {"A1Z0", {"--allow-older"}, kDone, olderAllowed},
        {"A1B3", {}, kNothingDone, same},
        {"A1B3", {"--allow-older"}, kNothingDone, same},
        {"A1B3", {"--allow-reinstall"}, kDone, sameAllowed},
    };
    for (const char* flasher : {"A1B3.EXE", "anyrevision/A1B3.EXE"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(flasher) + " on " + c.revision + " " +
                         testing::PrintToString(c.flags));
            cli.WriteFile("revision.json", Machine("37 8C 00 01", c.revision));
            std::filesystem::remove(cli.Path("trace.txt"));
            std::vector<std::string> arguments = {"flash", flasher,  "--sim",   "revision.json",
                                                  "--yes", "--json", "--trace", "trace.txt"};
            arguments.insert(arguments.end(), c.flags.begin(), c.flags.end());
            const auto run = cli.Run(arguments);
            EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
            const auto lines = cli.TraceLines();
            const bool written = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                return l.rfind("3B ", 0) == 0;
            });
            if (c.exitCode == kDone) {
                EXPECT_TRUE(Contains(
                    run.out, "\"allowed_by_flags\": " + c.refusal + ",\n  \"trace_complete\""))
                    << run.out;
                EXPECT_TRUE(Contains(run.out, R"("burn_sent": true,)")) << run.out;
                continue;
            }
            EXPECT_TRUE(
                Contains(run.err, "No (not answered beforehand)\nfwpak-cli: " + c.refusal + "\n"))
                << run.err;
            EXPECT_TRUE(Contains(run.out, R"("allowed_by_flags": [])")) << run.out;
            EXPECT_FALSE(written) << "nothing written to the drive";
        }
    }
}

// A package of the usual kind, on a chip the table knows, needs none of these flags, and the
// JSON result says so with an empty list; the flags allow only what they name.
TEST_F(FlashConsent, AnOrdinaryFlashNeedsNoneOfTheFlags) {
    const auto run = cli.Run({"flash", "A1B3.EXE", "--sim", "machine.json", "--yes", "--json",
                              "--allow-any-drive", "--allow-short-image", "--allow-unknown-chip",
                              "--allow-low-battery"});
    EXPECT_EQ(run.exitCode, kDone) << run.err;
    EXPECT_TRUE(Contains(run.out, R"("allowed_by_flags": [])")) << run.out;
}

// The window refuses both with the same message (the image does not fit its area); the command
// line calls both bad input, before anything is sent.
TEST_F(FlashConsent, AnEmptyImageAndOneLongerThanTheAreaAreBothBadInput) {
    WriteWithImageSize("EMPTY.EXE", 0);
    WriteWithImageSize("LONG.EXE", 524289);
    struct Case {
        const char* flasher;
        const char* error;
    };
    const Case cases[] = {
        {"EMPTY.EXE", "fwpak-cli: EMPTY.EXE: the package's image is empty\n"},
        {"LONG.EXE",
         "fwpak-cli: LONG.EXE: the package's image is longer than the image area (524288 "
         "bytes)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flasher);
        const auto run = cli.Run({"flash", c.flasher, "--sim", "machine.json", "--yes", "--trace",
                                  "trace.txt", "--allow-short-image"});
        EXPECT_EQ(run.exitCode, kBadInput);
        EXPECT_EQ(run.err, c.error);
        EXPECT_FALSE(std::filesystem::exists(cli.Path("trace.txt")));
    }
}

}  // namespace
}  // namespace fwpak::test
