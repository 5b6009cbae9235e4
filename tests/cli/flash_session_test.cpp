// A flasher's run on a terminal, answered from a script of typed lines: what happened decides
// the exit code, and the restart is never asked of the machine.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "cli/CliPlatform.h"
#include "cli/ExitCode.h"
#include "cli/FlashSession.h"
#include "drive/Cddrives.h"
#include "drive/ForwardingDeviceHandle.h"
#include "drive/ForwardingTransport.h"
#include "support/FlashFixture.h"
#include "support/Packages.h"

namespace fwpak::cli {
namespace {

struct Session {
    explicit Session(std::string typed, drive::sim::SimDriveConfig drive = test::SampleDrive(),
                     app::Edition edition = app::FirstEdition(),
                     package::HeaderFields fields = test::SampleFields(),
                     const std::function<void(Session&)>& prepare = {})
        : in(std::move(typed)) {
        machine.Add(std::move(drive));
        region = test::MakeRegion(fields, image);
        if (prepare) prepare(*this);
        ui::terminal::TerminalBackend backend(out, in, {false, true, false});
        CliPlatform platform(system, true);
        result = RunFlashSession(
            {package::PackageView(region), machine, platform, edition, backend, out});
    }

    bool Sent(uint8_t opcode) const {
        for (const auto& command : machine.Drive(0).Log()) {
            if (command.cdb[0] == opcode) return true;
        }
        return false;
    }
    bool Shown(const std::string& text) const { return out.str().find(text) != std::string::npos; }

    std::vector<uint8_t> image = test::SampleImage(2 * 16384, app::FlashMethod::Plain);
    drive::sim::SimMachine machine;
    std::vector<uint8_t> region;
    platform::FakePlatform system;
    std::istringstream in;
    std::ostringstream out;
    FlashSessionResult result;
};

TEST(FlashSession, CompletedFlashIsDoneAndTheRestartIsAnsweredNo) {
    const Session session("y\ny\n");
    EXPECT_EQ(session.result.exitCode, kExitDone);
    EXPECT_EQ(session.result.devicePath, "sim:D");
    EXPECT_TRUE(session.machine.Drive(0).Burned());
    EXPECT_TRUE(session.Shown("Flash Completed.\n"));
    EXPECT_TRUE(
        session.Shown("The system needs to be restarted for the changes to take effect ?\n"
                      "Yes/No [No]? No (this tool never restarts the machine)\n"));
    EXPECT_EQ(session.system.restartRequests, 0);
    // The refreshed drive list shows the drive's new revision.
    EXPECT_TRUE(
        session.Shown("Drive list now shows:\n    0-0-0 D: NORDA   DVD-ROM KRV-204 A130\n"));
    // A simulated drive needs no real waits.
    EXPECT_TRUE(session.system.waits.empty());
}

TEST(FlashSession, DecliningTheWarningDoesNothing) {
    const Session session("n\n");
    EXPECT_EQ(session.result.exitCode, kExitNothingDone);
    EXPECT_EQ(session.result.devicePath, "");
    EXPECT_EQ(session.machine.Drive(0).Log().size(), 0u);  // not even scanned
}

TEST(FlashSession, DecliningTheConfirmationSendsNothingToTheDrive) {
    const Session session("y\nn\n");
    EXPECT_EQ(session.result.exitCode, kExitNothingDone);
    EXPECT_EQ(session.result.devicePath, "sim:D");
    EXPECT_TRUE(session.Shown("Update Firmware A120 to A130 ?"));
    EXPECT_FALSE(session.Sent(0x1B));
    EXPECT_FALSE(session.Sent(0x3B));
}

TEST(FlashSession, NoEligibleDriveDoesNothing) {
    auto drive = test::SampleDrive();
    drive.revision = "A200";  // above the package's range A100-A199
    const Session session("y\n", drive);
    EXPECT_EQ(session.result.exitCode, kExitNothingDone);
    EXPECT_TRUE(session.Shown("Detected drives:\n"));
    EXPECT_FALSE(session.Sent(0x3B));
}

TEST(FlashSession, TheSecondEditionRefusingTheDriveDoesNothing) {
    auto fields = test::SampleFields();
    fields.fwRange = "---------";  // any installed revision
    auto drive = test::SampleDrive();
    drive.revision = "C100";
    const Session refused("y\ny\n", drive, app::SecondEdition(), fields);
    EXPECT_EQ(refused.result.exitCode, kExitNothingDone);
    EXPECT_TRUE(refused.Shown("NOT support this drive !!!"));
    EXPECT_FALSE(refused.Sent(0x3B));

    const Session first("y\ny\n", test::SampleDrive(), app::SecondEdition(), fields);
    EXPECT_EQ(first.result.exitCode, kExitDone);  // A120 to A130: same first character
    EXPECT_FALSE(first.Shown("restarted"));       // and no restart offer
}

// The outcome carries the failed command as data, next to the message the window showed for it:
// its phase, its numbers and what its error code stands for.
TEST(FlashSession, AFailedCommandIsAFailedDriveAndNothingIsBurnt) {
    struct Case {
        drive::sim::Fault fault;
        std::string status;
        std::string message;  // of the failed command; empty when no command failed
        uint8_t key;
        uint32_t errorCode;
        drive::ErrorKind errorKind;
    };
    const Case cases[] = {
        {{0x3B, 2, drive::sim::Fault::Kind::Sense, 0x03, 0x0C, 0x00},
         "Write BIN to drive's DRAM... , Fail! \n",
         "Write Buffer> 03 0C 00. 02, 0000",
         0x03,
         0,
         drive::ErrorKind::None},
        {{0x3C, 1, drive::sim::Fault::Kind::Timeout},
         "Read back and Verify drive's DRAM... , Read Fail! \n",
         "Read Buffer> 00 00 00. 00, 006E",
         0,
         110,
         drive::ErrorKind::System},
        {{0x3C, 2, drive::sim::Fault::Kind::CorruptByte, 0, 0, 0, 5},
         "Read back and Verify drive's DRAM... , Compare BIN and DRAM Fail! \n",
         "",
         0,
         0,
         drive::ErrorKind::None},
    };
    for (const auto& c : cases) {
        auto drive = test::SampleDrive();
        drive.faults.push_back(c.fault);
        const Session session("y\ny\n", drive);
        EXPECT_EQ(session.result.exitCode, kExitFailed) << c.status;
        EXPECT_TRUE(session.Shown(c.status)) << session.out.str();
        EXPECT_FALSE(session.machine.Drive(0).Burned());
        const auto& failure = session.result.outcome.failure;
        ASSERT_EQ(failure.has_value(), !c.message.empty()) << c.status;
        if (!failure) continue;
        EXPECT_TRUE(session.Shown(c.message + "\n")) << c.message;
        EXPECT_EQ(failure->message, c.message);
        EXPECT_EQ(failure->phase, session.result.outcome.lastPhase);
        EXPECT_EQ(failure->command.senseKeyByte, c.key);
        EXPECT_EQ(failure->command.errorCode, c.errorCode);
        EXPECT_EQ(failure->command.errorKind, c.errorKind);
        EXPECT_EQ(failure->command.errorText, c.errorCode == 0 ? "" : "Simulated time-out.");
    }
    // A failed burn.
    auto drive = test::SampleDrive();
    drive.faults.push_back({0x3B, 3, drive::sim::Fault::Kind::TransportFailure});
    const Session burn("y\ny\n", drive);
    EXPECT_EQ(burn.result.exitCode, kExitBurnFailed);
    EXPECT_TRUE(burn.Shown("Flash Fail.\n"));
    ASSERT_TRUE(burn.result.outcome.failure.has_value());
    EXPECT_EQ(burn.result.outcome.failure->phase,
              "Don't turn off the system, Flash is in progress...");
    EXPECT_EQ(burn.result.outcome.failure->message, "Write Buffer> 00 00 00. 00, 0005");
}

// A drive that can't be opened for the flash alone (mounted, held by another program or by
// another flash) is no declined flash: it is not allowed, as missing rights are.
TEST(FlashSession, ADriveInUseIsNotAllowedAndNothingIsSent) {
    auto drive = test::SampleDrive();
    drive.exclusiveOpenError = 16;
    const Session held("y\ny\n", drive);
    EXPECT_EQ(held.result.exitCode, kExitNotAllowed);
    EXPECT_EQ(held.result.outcome.lastFlash, app::FlashResult::DriveInUse);
    EXPECT_TRUE(held.Shown("can't be opened for this program alone"));
    EXPECT_FALSE(held.Sent(0x1B));
    EXPECT_FALSE(held.result.outcome.failure.has_value());
}

// Another Fwpak run takes the drive for its flash between this run's open of it and its drive
// list: the list's INQUIRY is refused by the drive lock. The drive is in use, not missing.
class TakenBeforeTheListAsksIt : public drive::ForwardingTransport {
  public:
    explicit TakenBeforeTheListAsksIt(drive::sim::SimMachine& machine)
        : ForwardingTransport(machine), machine_(machine) {}

    drive::OpenOutcome Open(const drive::DeviceAddress& address, drive::OpenMode mode) override {
        drive::OpenOutcome opened = Inner().Open(address, mode);
        if (opened.handle) {
            opened.handle = std::make_unique<Handle>(std::move(opened.handle), *this);
        }
        return opened;
    }

  private:
    struct Silent : drive::DriveMessages {
        void ShowMessage(const std::string&) override {}
        void ShowErrorBox(const std::string&) override {}
    };
    class Handle : public drive::ForwardingDeviceHandle {
      public:
        Handle(std::unique_ptr<drive::DeviceHandle> inner, TakenBeforeTheListAsksIt& owner)
            : ForwardingDeviceHandle(std::move(inner)), owner_(owner) {}
        drive::CommandOutcome Execute(const drive::ScsiCommand& command) override {
            if (command.cdb[0] == 0x12 && ++owner_.inquiries_ == 2) owner_.TakeTheDrive();
            return Inner().Execute(command);
        }

      private:
        TakenBeforeTheListAsksIt& owner_;
    };
    void TakeTheDrive() {
        other_ = std::make_unique<drive::CDDrives>(machine_, silent_);
        ASSERT_EQ(other_->Count(), 1);
        ASSERT_EQ(other_->Current()->OpenExclusive(), 0u);
    }

    drive::sim::SimMachine& machine_;
    Silent silent_;
    std::unique_ptr<drive::CDDrives> other_;
    int inquiries_ = 0;
};

TEST(FlashSession, ADriveAnotherRunTakesWhileItIsListedIsInUse) {
    drive::sim::SimMachine machine;
    machine.Add(test::SampleDrive());
    TakenBeforeTheListAsksIt transport(machine);
    const auto image = test::SampleImage(2 * 16384, app::FlashMethod::Plain);
    const auto region = test::MakeRegion(test::SampleFields(), image);
    platform::FakePlatform system;
    std::istringstream in("y\ny\n");
    std::ostringstream out;
    ui::terminal::TerminalBackend backend(out, in, {false, true, false});
    CliPlatform platform(system, true);
    const FlashSessionResult result = RunFlashSession(
        {package::PackageView(region), transport, platform, app::FirstEdition(), backend, out});
    EXPECT_EQ(result.exitCode, kExitNotAllowed) << out.str();
    EXPECT_EQ(result.drivesInUse, std::vector<std::string>{"sim:D"});
    EXPECT_TRUE(result.heldByFwpak);
    // Only INQUIRYs reached the drive: this run's first, the other run's.
    for (const auto& command : machine.Drive(0).Log()) EXPECT_EQ(command.cdb[0], 0x12);
}

// A request to end the program before the burn, and a machine that grants no rights to write,
// have codes of their own.
TEST(FlashSession, AnInterruptionBeforeTheBurnAndMissingRightsHaveTheirOwnCodes) {
    const Session interrupted("y\ny\n", test::SampleDrive(), app::FirstEdition(),
                              test::SampleFields(), [](Session& session) {
                                  const auto& drive = session.machine.Drive(0);
                                  session.system.requestTermination = [&drive] {
                                      return drive.Log().size() >= 7;
                                  };
                              });
    EXPECT_EQ(interrupted.result.exitCode, kExitInterruptedBeforeBurn);
    EXPECT_TRUE(interrupted.Shown("Interrupted: the drive's firmware was not changed"));
    EXPECT_FALSE(interrupted.machine.Drive(0).Burned());

    const Session refused("y\ny\n", test::SampleDrive(), app::FirstEdition(), test::SampleFields(),
                          [](Session& session) { session.machine.SetWriteRights(false); });
    EXPECT_EQ(refused.result.exitCode, kExitNotAllowed);
    EXPECT_FALSE(refused.Sent(0x3B));
}

}  // namespace
}  // namespace fwpak::cli
