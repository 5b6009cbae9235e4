// fwpak-cli flash burns only a drive whose identity it read from the drive itself: whichever
// INQUIRY fails (at open, for the drive list, after the burn) and however it fails, the drive
// that did not answer is not offered (never opened for a flash, so nothing traced), and a burn
// already sent reports no revision it could not read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace fwpak::test {
namespace {

// The first sample model (NORDA CDW-4816, A100-A1ZZ) on a drive of this revision, with a fault.
std::string Machine(const std::string& revision, const std::string& fault) {
    return R"({"drives": [{"vendor": "NORDA", "product": "CDW-4816", "revision": ")" + revision +
           R"(", "flash_id": "37 8C 00 01", "faults": [)" + fault + "]}]}";
}

const char* const kBurnLine = "3B 05 01 00 00 00 00 00 00 80 00 00 | in 16 | 00 00 00 | ok";

class DriveIdentity : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"Fwpak.INI", "A1B3.BIN"}) cli.CopySample(name);
        const auto run = cli.Run({"build", "--db", "Fwpak.INI", "--model", "0", "--image",
                                  "A1B3.BIN", "--template", FWPAK_TEMPLATE_PROGRAM});
        ASSERT_EQ(run.exitCode, kDone) << run.out << run.err;
    }

    CliRunner cli;
};

TEST_F(DriveIdentity, AnInquiryThatFailsAnywhereNeverLeadsToABurnOnABlankRevision) {
    const std::vector<std::string> kinds = {
        R"("sense": "02 04 01")",
        R"("sense": "00 00 00")",  // CHECK CONDITION with empty sense: no answer either
        R"("sense": "05 24 00")", R"("transport": "fail")", R"("transport": "timeout")",
    };
    const std::string rule = std::string(59, '-');
    for (const std::string& kind : kinds) {
        for (int occurrence = 1; occurrence <= 3; ++occurrence) {
            SCOPED_TRACE(kind + ", INQUIRY " + std::to_string(occurrence));
            // A1C0 is newer than the package: only a blank revision would make it an upgrade.
            // The flash that reaches its third INQUIRY is a real upgrade, from A150.
            const std::string revision = occurrence == 3 ? "A150" : "A1C0";
            cli.WriteFile("f1.json",
                          Machine(revision, R"({"opcode": "12", "occurrence": )" +
                                                std::to_string(occurrence) + ", " + kind + "}"));
            std::filesystem::remove(cli.Path("trace.txt"));
            const auto run = cli.Run({"flash", "A1B3.EXE", "--sim", "f1.json", "--yes", "--json",
                                      "--trace", "trace.txt"});
            const auto lines = cli.TraceLines();
            if (occurrence == 3) {
                // The burn was sent and completed; the drive's new revision is not known.
                EXPECT_EQ(run.exitCode, kDone) << run.err;
                EXPECT_EQ(std::count(lines.begin(), lines.end(), kBurnLine), 1);
                EXPECT_TRUE(Contains(run.out, R"("revision_before": "A150",)")) << run.out;
                EXPECT_TRUE(Contains(run.out, R"("revision_after": null,)")) << run.out;
                EXPECT_TRUE(Contains(run.out, R"("burn_sent": true,)")) << run.out;
                EXPECT_TRUE(Contains(run.err, "\nDrive list now shows:\n    0\n")) << run.err;
                continue;
            }
            EXPECT_EQ(run.exitCode, kNothingDone) << run.err;
            // The trace follows the drive a flash opens for itself: none was, the drive was
            // never offered.
            EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
            EXPECT_FALSE(Contains(run.err, "Update Firmware")) << run.err;
            EXPECT_TRUE(Contains(run.out, R"("status": "nothing-done",)")) << run.out;
            EXPECT_TRUE(Contains(run.out, R"("revision_before": null,)")) << run.out;
            EXPECT_TRUE(Contains(run.out, R"("burn_sent": false,)")) << run.out;
            // Left out at open: no drive at all. Asked again for the list: shown among the
            // detected drives by the line of its failed INQUIRY.
            const std::string shown = occurrence == 1 ? "\nCan't find ATAPI Drive !\n"
                                                      : "\nDetected drives:\n" + rule + "\n0\n";
            EXPECT_TRUE(Contains(run.err, shown)) << run.err;
        }
    }
}

}  // namespace
}  // namespace fwpak::test
