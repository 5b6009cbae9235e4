// One drive, one flash: the drive lock every Fwpak program takes, against the simulated drive's
// log of every command it received. Each "program" is a drive list of its own over the machine.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/CliPlatform.h"
#include "cli/ExitCode.h"
#include "cli/FlashSession.h"
#include "drive/Cddrives.h"
#include "drive/DriveLock.h"
#include "support/FlashFixture.h"
#include "support/Packages.h"

namespace fwpak::drive {
namespace {

struct Messages : DriveMessages {
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
    void ShowErrorBox(const std::string& text) override { shown.push_back("box: " + text); }
    std::vector<std::string> shown;
};

const std::string kLockedOpen =
    "Error opening: " + std::to_string(kErrorDriveLocked) + ", Drive: sim:D";

// Two programs listed the drive; one of them begins a flash. The other can neither flash it nor
// ask it anything until the flash closes the drive, and a list started meanwhile finds it busy.
TEST(DriveLock, AFlashKeepsEveryOtherFwpakProgramOffTheDrive) {
    sim::SimMachine machine;
    machine.Add(test::SampleDrive());
    Messages flashingShown, otherShown, laterShown;
    CDDrives flashing(machine, flashingShown);
    CDDrives other(machine, otherShown);
    ASSERT_EQ(flashing.Count(), 1);
    ASSERT_EQ(other.Count(), 1);
    const auto& log = machine.Drive(0).Log();
    const std::size_t listed = log.size();
    EXPECT_EQ(listed, 2u);  // one INQUIRY each

    ASSERT_EQ(flashing.Current()->OpenExclusive(), 0u);
    EXPECT_EQ(other.Current()->OpenExclusive(), kErrorDriveLocked);
    EXPECT_EQ(other.Current()->DeviceLine(), "0");
    const CDDrives later(machine, laterShown);
    EXPECT_EQ(later.Count(), 0);
    ASSERT_FALSE(laterShown.shown.empty());
    EXPECT_EQ(laterShown.shown.front(), kLockedOpen);
    EXPECT_EQ(laterShown.shown.back(), "SenseCode: 00 00 00, 00, Error: " +
                                           std::to_string(static_cast<int32_t>(kErrorDriveLocked)) +
                                           ", " + kDriveLockedText);
    EXPECT_EQ(log.size(), listed);

    // The flash's own commands go through, before and after the refusals.
    EXPECT_EQ(flashing.Current()->DeviceLine(), "0-0-0 D: NORDA   DVD-ROM KRV-204 A120");
    EXPECT_EQ(log.size(), listed + 1);

    // Closed, the drive is anyone's again.
    flashing.Current()->CloseExclusive();
    EXPECT_EQ(other.Current()->DeviceLine(), "0-0-0 D: NORDA   DVD-ROM KRV-204 A120");
    EXPECT_EQ(other.Current()->OpenExclusive(), 0u);
    EXPECT_EQ(flashing.Current()->OpenExclusive(), kErrorDriveLocked);
    other.Current()->CloseExclusive();
}

// A whole flash on a terminal, its package made for the sample drive, every question answered yes.
struct TerminalFlash {
    explicit TerminalFlash(sim::SimMachine& machine) : in("y\ny\n") {
        region = test::MakeRegion(test::SampleFields(), image);
        ui::terminal::TerminalBackend backend(out, in, {false, true, false});
        cli::CliPlatform platform(system, true);
        result = cli::RunFlashSession(
            {package::PackageView(region), machine, platform, app::FirstEdition(), backend, out});
    }
    std::vector<uint8_t> image = test::SampleImage(2 * 16384, app::FlashMethod::Plain);
    std::vector<uint8_t> region;
    platform::FakePlatform system;
    std::istringstream in;
    std::ostringstream out;
    cli::FlashSessionResult result;
};

// While one flash burns, a drive list and a second flash of the same drive run: neither sends
// the drive anything, and the first flash completes.
TEST(DriveLock, AListAndASecondFlashDuringABurnSendNothing) {
    sim::SimMachine machine;
    machine.Add(test::SampleDrive());
    sim::SimDrive& drive = machine.Drive(0);
    std::size_t before = 0, after = 0;
    int listed = -1;
    Messages listShown;
    std::unique_ptr<TerminalFlash> second;
    bool waited = false;
    drive.SetBurnWait([&] {
        if (waited) return;
        waited = true;
        before = drive.Log().size();
        listed = CDDrives(machine, listShown).Count();
        second = std::make_unique<TerminalFlash>(machine);
        after = drive.Log().size();
    });
    const TerminalFlash first(machine);

    EXPECT_EQ(first.result.exitCode, cli::kExitDone);
    EXPECT_TRUE(drive.Burned());
    EXPECT_EQ(after, before);
    EXPECT_EQ(listed, 0);
    ASSERT_FALSE(listShown.shown.empty());
    EXPECT_EQ(listShown.shown.front(), kLockedOpen);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->result.exitCode, cli::kExitNothingDone);
    EXPECT_NE(second->out.str().find(kLockedOpen), std::string::npos);
    EXPECT_NE(second->out.str().find("Can't find ATAPI Drive !"), std::string::npos);
}

}  // namespace
}  // namespace fwpak::drive
