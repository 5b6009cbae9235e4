/*
 * Checks the trace from both ends: its text, from hand-built commands, and its source, the
 * transports that stand between the drive list and the simulated machine. CDDrives opens devices
 * through a RecordingTransport, which passes commands on, keeps a log for each device path and can
 * report one device's commands to a follower. The simulator keeps a log of its own, and the two
 * are compared line by line. A SingleDeviceTransport in the same place narrows the machine to one
 * path. The machine, recorder and messages are declared before the drive list that uses them, so
 * they outlive it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/PrintedDriveMessages.h"
#include "cli/RecordingTransport.h"
#include "cli/SingleDeviceTransport.h"
#include "cli/Trace.h"
#include "drive/Cddrives.h"
#include "drive/sim/SimMachine.h"

namespace fwpak::cli {
namespace {

// Everything but the three identity texts keeps its default; a caller adds faults to the returned
// config before the machine gets it.
drive::sim::SimDriveConfig Drive(const char* vendor, const char* product, const char* revision) {
    drive::sim::SimDriveConfig config;
    config.vendor = vendor;
    config.product = product;
    config.revision = revision;
    return config;
}

// Filled by position, so a new field in LoggedCommand before the outcome would shift the values;
// the 60 is not part of a trace line.
drive::sim::LoggedCommand Command(std::array<uint8_t, 12> cdb, drive::DataDirection direction,
                                  uint32_t length, drive::CommandOutcome outcome) {
    return {cdb, direction, length, 60, outcome};
}

// Sets what a failed delivery needs and no sense, so the line reads 00 00 00 and fail; 110 itself
// is not printed.
drive::CommandOutcome NotDelivered() {
    drive::CommandOutcome outcome;
    outcome.delivered = false;
    outcome.errorCode = 110;
    return outcome;
}

TEST(Trace, OneLinePerCommandWithDirectionLengthSenseAndResult) {
    // One command for each case of the line: data out that ends well, data in with sense, a lost
    // command, and a command without data that still has sense to show.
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

TEST(Trace, ACommandThatDidNotRunIsAFailureWhateverItsBytesSay) {
    // Not delivered: the sense bytes mean nothing, and the channel holds 00 00 00.
    drive::CommandOutcome lost = drive::sim::CheckCondition(0x03, 0x0C, 0x00);
    // The sense set above stays in the outcome; delivery is judged first, which makes the line
    // read 00 00 00 and fail.
    lost.delivered = false;
    EXPECT_EQ(FormatTraceLine(Command({}, drive::DataDirection::In, 0, lost)),
              "00 00 00 00 00 00 00 00 00 00 00 00 | in 0 | 00 00 00 | fail");
    // Delivered with a status other than GOOD or CHECK CONDITION (BUSY): it did not run.
    drive::CommandOutcome busy = drive::sim::Good();
    // The outcome stays delivered, so this covers the status check apart from the delivery check
    // above.
    busy.status = 0x08;
    EXPECT_STREQ(TraceResult(busy), "fail");
}

// The recording in front of a transport sees exactly what the drive received.
TEST(RecordingTransport, RecordsWhatTheDriveLogsPerDevice) {
    drive::sim::SimMachine machine;
    auto first = Drive("NORDA", "CDW-4816", "A150");
    // Hits the first command with opcode 0x00. The INQUIRY sent at open has opcode 0x12 and does
    // not count towards it, so the drive is still listed.
    first.faults.push_back({0x00, 1, drive::sim::Fault::Kind::Timeout});
    machine.Add(first);
    machine.Add(Drive("OTHERCO", "DVD-RW 9000", "1.00"));
    RecordingTransport recorder(machine);

    std::ostringstream messages;
    PrintedDriveMessages printed(messages);
    drive::CDDrives drives(recorder, printed);
    ASSERT_EQ(drives.Count(), 2);
    drive::CDDrive& drive = *drives.Item(0);
    // The bytes left out are zero, which is why a one-byte initialiser shows up as twelve bytes in
    // the log.
    drive.SendCommand({0x00}, drive::kDirectionIn, 0);  // times out
    drive.SendCommand({0x1B, 0, 0, 0, 0x03}, drive::kDirectionIn, 0);

    const auto& log = recorder.Log("sim:D");
    const auto& simLog = machine.Drive(0).Log();
    ASSERT_EQ(log.size(), 3u);  // INQUIRY at open, then the two commands
    // Equal sizes are asserted first, since the loop indexes both logs by the length of one.
    ASSERT_EQ(simLog.size(), log.size());
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(FormatTraceLine(log[i]), FormatTraceLine(simLog[i]));
    }
    // Entry 0 is the INQUIRY, so entry 1 is the command that timed out: a failed command is
    // recorded as well.
    EXPECT_EQ(FormatTraceLine(log[1]),
              "00 00 00 00 00 00 00 00 00 00 00 00 | in 0 | 00 00 00 | fail");
    // The second drive got its INQUIRY at open and nothing since; a path that no device has gives
    // an empty log.
    EXPECT_EQ(recorder.Log("sim:E").size(), 1u);
    EXPECT_TRUE(recorder.Log("sim:F").empty());
}

// Only the device a flash opens for itself is followed: its commands so far when it is opened
// so, then each one as it returns; other devices never reach the follower.
TEST(RecordingTransport, FollowsTheDeviceOpenedForAFlashAsItsCommandsReturn) {
    drive::sim::SimMachine machine(
        {Drive("NORDA", "CDW-4816", "A150"), Drive("OTHERCO", "DVD-RW 9000", "1.00")});
    std::vector<std::string> followed;
    RecordingTransport recorder(machine, [&followed](const drive::sim::LoggedCommand& command) {
        followed.push_back(FormatTraceLine(command));
    });
    std::ostringstream messages;
    PrintedDriveMessages printed(messages);
    drive::CDDrives drives(recorder, printed);
    // Both drives have been opened and asked for their identity by now, but not exclusively, so
    // the follower has heard nothing.
    EXPECT_TRUE(followed.empty());

    drive::CDDrive& drive = *drives.Item(1);
    // Zero means the device was opened; any other value would make the lines expected below
    // meaningless.
    ASSERT_EQ(drive.OpenExclusive(), 0u);
    // The INQUIRY ran before the exclusive open, so the follower gets it late, from the recording:
    // 0x80 in the command bytes is the 128 of the length.
    EXPECT_EQ(followed, std::vector<std::string>{
                            "12 00 00 00 80 00 00 00 00 00 00 00 | in 128 | 00 00 00 | ok"});
    drive.SendCommand({0x1B, 0, 0, 0, 0x03}, drive::kDirectionIn, 0);
    ASSERT_EQ(followed.size(), 2u);
    EXPECT_EQ(followed.back(), "1B 00 00 00 03 00 00 00 00 00 00 00 | in 0 | 00 00 00 | ok");
    // This goes to the other drive, so the count stays at 2.
    drives.Item(0)->SendCommand({0x00}, drive::kDirectionIn, 0);
    EXPECT_EQ(followed.size(), 2u);
}

TEST(SingleDeviceTransport, OffersOnlyTheNamedDevice) {
    drive::sim::SimMachine machine(
        {Drive("NORDA", "CDW-4816", "A150"), Drive("NORDA", "CDW-4816", "A120")});
    std::ostringstream messages;
    PrintedDriveMessages printed(messages);

    // The simulator names its drives from sim:D on, so sim:E is the second one added, with
    // revision A120.
    SingleDeviceTransport second(machine, "sim:E");
    const drive::CDDrives drives(second, printed);
    ASSERT_EQ(drives.Count(), 1);
    EXPECT_EQ(drives.Item(0)->Revision(), "A120");
    EXPECT_TRUE(machine.Drive(0).Log().empty());  // the other drive never heard a command
    // The restriction holds for Open as well as for the scan: asking for D directly gives no
    // handle.
    EXPECT_FALSE(second.Open({'D'}, drive::OpenMode::Shared).handle);

    // A path the machine does not have leads to an empty drive list, not to a fallback on some
    // other drive.
    SingleDeviceTransport none(machine, "/dev/sr7");
    EXPECT_EQ(drive::CDDrives(none, printed).Count(), 0);
}

}  // namespace
}  // namespace fwpak::cli
