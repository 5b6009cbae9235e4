// The transport decorators: a recorder in front of a transport, a filter down to one device.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/PrintedDriveMessages.h"
#include "cli/Trace.h"
#include "drive/Cddrives.h"
#include "drive/RecordingTransport.h"
#include "drive/SingleDeviceTransport.h"
#include "drive/sim/SimMachine.h"

namespace fwpak::drive {
namespace {

sim::SimDriveConfig Drive(const char* vendor, const char* product, const char* revision) {
    sim::SimDriveConfig config;
    config.vendor = vendor;
    config.product = product;
    config.revision = revision;
    return config;
}

// The recording in front of a transport sees exactly what the drive received.
TEST(RecordingTransport, RecordsWhatTheDriveLogsPerDevice) {
    sim::SimMachine machine;
    auto first = Drive("NORDA", "CDW-4816", "A150");
    first.faults.push_back({0x00, 1, sim::Fault::Kind::Timeout});
    machine.Add(first);
    machine.Add(Drive("OTHERCO", "DVD-RW 9000", "1.00"));
    RecordingTransport recorder(machine);

    std::ostringstream messages;
    cli::PrintedDriveMessages printed(messages);
    CDDrives drives(recorder, printed);
    ASSERT_EQ(drives.Count(), 2);
    CDDrive& drive = *drives.Item(0);
    drive.SendCommand({0x00}, kDirectionIn, 0);  // times out
    drive.SendCommand({0x1B, 0, 0, 0, 0x03}, kDirectionIn, 0);

    const auto& log = recorder.Log("sim:D");
    const auto& simLog = machine.Drive(0).Log();
    ASSERT_EQ(log.size(), 3u);  // INQUIRY at open, then the two commands
    ASSERT_EQ(simLog.size(), log.size());
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(cli::FormatTraceLine(log[i]), cli::FormatTraceLine(simLog[i]));
    }
    EXPECT_EQ(cli::FormatTraceLine(log[1]),
              "00 00 00 00 00 00 00 00 00 00 00 00 | in 0 | 00 00 00 | fail");
    EXPECT_EQ(recorder.Log("sim:E").size(), 1u);
    EXPECT_TRUE(recorder.Log("sim:F").empty());
}

// Only the device a flash opens for itself is followed: its commands so far when it is opened
// so, then each one as it returns; other devices never reach the follower.
TEST(RecordingTransport, FollowsTheDeviceOpenedForAFlashAsItsCommandsReturn) {
    sim::SimMachine machine(
        {Drive("NORDA", "CDW-4816", "A150"), Drive("OTHERCO", "DVD-RW 9000", "1.00")});
    std::vector<std::string> followed;
    RecordingTransport recorder(machine, [&followed](const sim::LoggedCommand& command) {
        followed.push_back(cli::FormatTraceLine(command));
    });
    std::ostringstream messages;
    cli::PrintedDriveMessages printed(messages);
    CDDrives drives(recorder, printed);
    EXPECT_TRUE(followed.empty());

    CDDrive& drive = *drives.Item(1);
    ASSERT_EQ(drive.OpenExclusive(), 0u);
    EXPECT_EQ(followed, std::vector<std::string>{
                            "12 00 00 00 80 00 00 00 00 00 00 00 | in 128 | 00 00 00 | ok"});
    drive.SendCommand({0x1B, 0, 0, 0, 0x03}, kDirectionIn, 0);
    ASSERT_EQ(followed.size(), 2u);
    EXPECT_EQ(followed.back(), "1B 00 00 00 03 00 00 00 00 00 00 00 | in 0 | 00 00 00 | ok");
    drives.Item(0)->SendCommand({0x00}, kDirectionIn, 0);
    EXPECT_EQ(followed.size(), 2u);
}

TEST(SingleDeviceTransport, OffersOnlyTheNamedDevice) {
    sim::SimMachine machine(
        {Drive("NORDA", "CDW-4816", "A150"), Drive("NORDA", "CDW-4816", "A120")});
    std::ostringstream messages;
    cli::PrintedDriveMessages printed(messages);

    SingleDeviceTransport second(machine, "sim:E");
    const CDDrives drives(second, printed);
    ASSERT_EQ(drives.Count(), 1);
    EXPECT_EQ(drives.Item(0)->Revision(), "A120");
    EXPECT_TRUE(machine.Drive(0).Log().empty());  // the other drive never heard a command
    EXPECT_FALSE(second.Open({'D'}, OpenMode::Shared).handle);

    SingleDeviceTransport none(machine, "/dev/sr7");
    EXPECT_EQ(CDDrives(none, printed).Count(), 0);
}

}  // namespace
}  // namespace fwpak::drive
