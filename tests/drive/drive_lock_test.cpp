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
    EXPECT_EQ(second->result.exitCode, cli::kExitNotAllowed);
    EXPECT_EQ(second->result.drivesInUse, std::vector<std::string>{"sim:D"});
    EXPECT_TRUE(second->result.heldByFwpak);
    EXPECT_NE(second->out.str().find(kLockedOpen), std::string::npos);
    EXPECT_NE(second->out.str().find("Can't find ATAPI Drive !"), std::string::npos);
}

// A flash that finds no drive because another Fwpak program holds every one it found says the
// drive is in use (exit 4), from the refused opens' error codes; a drive left out for any other
// reason still makes it "nothing done" (exit 3), as a machine without the drive does.
TEST(DriveLock, AFlashThatFindsEveryDriveHeldElsewhereEndsInUse) {
    constexpr uint32_t kBusy = 16;  // refused by the system, not by the lock
    struct Case {
        const char* name;
        std::vector<bool> held;           // per drive: another program holds it for a flash
        std::vector<uint32_t> openError;  // per drive: the system refuses every open
        int exitCode;
        std::vector<std::string> inUse;
    };
    const Case cases[] = {
        {"held", {true}, {0}, cli::kExitNotAllowed, {"sim:D"}},
        {"both held", {true, true}, {0, 0}, cli::kExitNotAllowed, {"sim:D", "sim:E"}},
        {"busy", {false}, {kBusy}, cli::kExitNothingDone, {}},
        {"held and busy", {true, false}, {0, kBusy}, cli::kExitNothingDone, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimMachine machine;
        for (const uint32_t error : c.openError) {
            sim::SimDriveConfig config = test::SampleDrive();
            config.openError = error;
            machine.Add(config);
        }
        Messages holderShown;
        CDDrives holder(machine, holderShown);
        int item = 0;
        for (std::size_t i = 0; i < c.held.size(); ++i) {
            if (c.openError[i] != 0) continue;  // the holder did not list it either
            CDDrive* drive = holder.Item(item++);
            ASSERT_NE(drive, nullptr);
            if (c.held[i]) {
                ASSERT_EQ(drive->OpenExclusive(), 0u);
            }
        }

        const TerminalFlash flash(machine);
        EXPECT_EQ(flash.result.exitCode, c.exitCode);
        EXPECT_EQ(flash.result.drivesInUse, c.inUse);
        for (std::size_t i = 0; i < machine.DriveCount(); ++i) {
            EXPECT_FALSE(machine.Drive(i).Burned()) << i;
        }
    }
    EXPECT_EQ(cli::DrivesInUseMessage({"/dev/sr0"}, true),
              "/dev/sr0 is in use by another Fwpak program (a flash, or a drive list asking it); "
              "nothing was sent to it: try again once that program has finished");
    EXPECT_EQ(cli::DrivesInUseMessage({"sim:D", "sim:E"}, true),
              "sim:D, sim:E are in use by another Fwpak program (a flash, or a drive list asking "
              "it); nothing was sent to them: try again once that program has finished");
    // On Windows a drive another program keeps without sharing it (any program).
    EXPECT_EQ(cli::DrivesInUseMessage({"\\\\.\\D:"}, false),
              "\\\\.\\D: is in use by another program; nothing was sent to it: try again once "
              "that program has finished");
}

}  // namespace
}  // namespace fwpak::drive
