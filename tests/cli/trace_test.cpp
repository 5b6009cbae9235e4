/*
 * Pins the text form of a drive command trace: the twelve command bytes in hex, direction with
 * length, three sense bytes and a result word, parted by " | ". Hand-built commands go through
 * WriteTrace, FormatTraceLine and TraceResult, and what comes out is compared as exact text.
 * IsTraceLine is then given both freshly formatted lines and near misses, so the format and its
 * recogniser have to change together.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/Trace.h"
#include "drive/sim/SimDrive.h"

namespace fwpak::cli {
namespace {

// The initialiser is positional and so depends on the field order of LoggedCommand; the fixed 60
// appears in none of the expected lines.
drive::sim::LoggedCommand Command(std::array<uint8_t, 12> cdb, drive::DataDirection direction,
                                  uint32_t length, drive::CommandOutcome outcome) {
    return {cdb, direction, length, 60, outcome};
}

// The error code 110 does not reach the trace: such a command shows there as sense 00 00 00 and
// the word fail.
drive::CommandOutcome NotDelivered() {
    drive::CommandOutcome outcome;
    outcome.delivered = false;
    outcome.errorCode = 110;
    return outcome;
}

TEST(Trace, OneLinePerCommandWithDirectionLengthSenseAndResult) {
    // Together the four commands give the three result words: ok for GOOD, sense for CHECK
    // CONDITION, fail for a command not delivered. A length of 0 is still printed, with its
    // direction.
    const drive::sim::LoggedCommand commands[] = {
        Command({0x3B, 0x05, 0x01, 0x00, 0x40, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00},
                drive::DataDirection::Out, 16384, drive::sim::Good()),
        Command({0x3C, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00},
                drive::DataDirection::In, 16384, drive::sim::CheckCondition(0x03, 0x0C, 0x00)),
        Command({0x3B, 0x05, 0x01, 0, 0, 0, 0, 0, 0, 0x80, 0, 0}, drive::DataDirection::In, 0,
                NotDelivered()),
        Command({0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, drive::DataDirection::In, 0,
                drive::sim::CheckCondition(0x02, 0x3A, 0x00)),
    };
    std::ostringstream out;
    WriteTrace(out, commands);
    EXPECT_EQ(out.str(),
              "3B 05 01 00 40 00 00 40 00 00 00 00 | out 16384 | 00 00 00 | ok\n"
              "3C 01 01 00 00 00 00 40 00 00 00 00 | in 16384 | 03 0C 00 | sense\n"
              "3B 05 01 00 00 00 00 00 00 80 00 00 | in 0 | 00 00 00 | fail\n"
              "00 00 00 00 00 00 00 00 00 00 00 00 | in 0 | 02 3A 00 | sense\n");
}

// An earlier trace is told from any other file by its first line: every line WriteTrace writes
// is one, and a file that merely resembles it is not.
TEST(Trace, RecognisesItsOwnLinesOnly) {
    const drive::sim::LoggedCommand written[] = {
        Command({0x12, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}, drive::DataDirection::In, 128,
                drive::sim::Good()),
        Command({0x3B, 0x05, 0x01, 0, 0, 0, 0, 0, 0, 0x80, 0, 0}, drive::DataDirection::In, 0,
                NotDelivered()),
        Command({0x3C, 0x01, 0x01, 0, 0, 0, 0, 0x40, 0, 0, 0, 0}, drive::DataDirection::In, 16384,
                drive::sim::CheckCondition(0x03, 0x0C, 0x00)),
    };
    for (const auto& command : written) EXPECT_TRUE(IsTraceLine(FormatTraceLine(command)));

    // Near misses of a valid line: a trailing space, a longer result word, two sense bytes, no
    // length, an unknown direction, a letter in the length, a one-digit byte, lower-case hex, a
    // fifth field. The bytes may be neither absent nor more than a command can have.
    const char* const others[] = {
        "",
        "keep me",
        "[Unit]",
        "12 00 00 00 80 00 00 00 00 00 00 00 | in 128 | 00 00 00 | ok ",
        "12 00 00 00 80 00 00 00 00 00 00 00 | in 128 | 00 00 00 | okay",
        "12 00 00 00 80 00 00 00 00 00 00 00 | in 128 | 00 00 | ok",
        "12 00 00 00 80 00 00 00 00 00 00 00 | in | 00 00 00 | ok",
        "12 00 00 00 80 00 00 00 00 00 00 00 | up 128 | 00 00 00 | ok",
        "12 00 00 00 80 00 00 00 00 00 00 00 | in 12a | 00 00 00 | ok",
        "12 00 00 00 80 0 00 00 00 00 00 00 | in 128 | 00 00 00 | ok",
        "12 00 00 00 80 00 00 00 00 00 00 0c | in 128 | 00 00 00 | ok",
        "12  00 | in 128 | 00 00 00 | ok",
        " | in 128 | 00 00 00 | ok",
        "12 00 00 00 80 00 00 00 00 00 00 00 | in 128 | 00 00 00 | ok | ok",
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 | in 0 | 00 00 00 | ok",
    };
    for (const char* line : others) EXPECT_FALSE(IsTraceLine(line)) << line;
}

TEST(Trace, ACommandThatDidNotRunIsAFailureWhateverItsBytesSay) {
    // Not delivered: the sense bytes mean nothing, and the channel holds 00 00 00.
    drive::CommandOutcome lost = drive::sim::CheckCondition(0x03, 0x0C, 0x00);
    // Cleared after the sense was set, so the outcome still carries 03 0C 00 and the line has to
    // leave it out.
    lost.delivered = false;
    EXPECT_EQ(FormatTraceLine(Command({}, drive::DataDirection::In, 0, lost)),
              "00 00 00 00 00 00 00 00 00 00 00 00 | in 0 | 00 00 00 | fail");
    // Delivered with a status other than GOOD or CHECK CONDITION (BUSY): it did not run.
    drive::CommandOutcome busy = drive::sim::Good();
    // Good() leaves the command delivered, so the status alone turns the result from ok to fail.
    busy.status = 0x08;
    EXPECT_STREQ(TraceResult(busy), "fail");
}

}  // namespace
}  // namespace fwpak::cli
