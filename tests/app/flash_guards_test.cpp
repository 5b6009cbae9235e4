// What a flash holds while it runs and lets go of after: the drive opened for the program alone
// (refused while another program holds it), the system's shutdown held off from the first
// command to the burn's end, and no restart of anything after a simulated flash.
#include <gtest/gtest.h>

#include <utility>

#include "app/Texts.h"
#include "drive/ForwardingTransport.h"
#include "support/FlashFixture.h"
#include "support/FlashScript.h"

namespace fwpak::test {
namespace {

using ui::Answer;

// What each command the drive received went through: the open's mode, and whether the
// program's shutdown hold was alive when it was sent.
struct SentCommand {
    uint8_t opcode = 0;
    drive::OpenMode mode = drive::OpenMode::Shared;
    bool holdAlive = false;
};

// Sits between the program and the simulated drive. It passes each call on and notes, for each
// command, how the drive was opened and whether a hold was alive at that moment. The counter is
// kept by reference and must outlive this object.
class WatchingTransport : public drive::ForwardingTransport {
  public:
    WatchingTransport(drive::Transport& inner, const int& holdsAlive)
        : ForwardingTransport(inner), holdsAlive_(holdsAlive) {}

    drive::OpenOutcome Open(const drive::DeviceAddress& address, drive::OpenMode mode) override {
        drive::OpenOutcome opened = Inner().Open(address, mode);
        // A failed open has no handle to wrap and goes back unchanged, so the program sees the
        // drive's own error.
        if (opened.handle) {
            opened.handle = std::make_unique<Handle>(std::move(opened.handle), mode, *this);
        }
        return opened;
    }

    // In the order of sending, across all the handles opened through this transport.
    std::vector<SentCommand> sent;

  private:
    // Refers back to the transport that made it, so it must not outlive that transport.
    class Handle : public drive::DeviceHandle {
      public:
        Handle(std::unique_ptr<drive::DeviceHandle> inner, drive::OpenMode mode,
               WatchingTransport& owner)
            : inner_(std::move(inner)), mode_(mode), owner_(owner) {}
        drive::CommandOutcome Execute(const drive::ScsiCommand& command) override {
            // Noted before the command runs, so a command that fails is recorded too, with the
            // hold as it stood when the command was sent.
            owner_.sent.push_back({command.cdb[0], mode_, owner_.holdsAlive_ > 0});
            return inner_->Execute(command);
        }

      private:
        std::unique_ptr<drive::DeviceHandle> inner_;
        drive::OpenMode mode_;
        WatchingTransport& owner_;
    };

    const int& holdsAlive_;
};

// Builds a fixture whose transport is watched and whose platform counts its holds in the same
// counter. The records of start-up are dropped, so that a test sees just what its clicks cause.
struct WatchedFlash {
    explicit WatchedFlash(FlashSetup setup) : fixture(Watched(std::move(setup), holdsAlive)) {
        fixture.platform.holdsAlive = holdsAlive;
        fixture.ForgetRecords();
        Watch().sent.clear();  // start-up's identification
    }

    static FlashSetup Watched(FlashSetup setup, const std::shared_ptr<int>& alive) {
        // The lambda keeps its own share of the counter, so the reference given to the transport
        // stays valid as long as this factory exists.
        setup.through = [alive](drive::Transport& inner) {
            return std::make_unique<WatchingTransport>(inner, *alive);
        };
        return setup;
    }
    // The cast relies on Watched() having installed the factory that makes a WatchingTransport.
    WatchingTransport& Watch() { return static_cast<WatchingTransport&>(*fixture.through); }

    // Must stay declared before the fixture: members are built in the order of declaration, and
    // the fixture's constructor argument already uses the counter. It is also destroyed after the
    // fixture.
    std::shared_ptr<int> holdsAlive = std::make_shared<int>(0);
    FlashFixture fixture;
};

FlashSetup RealDrive() {
    FlashSetup setup;
    setup.realLooking = true;
    return setup;
}

TEST(FlashGuards, EveryCommandOfAFlashGoesThroughTheExclusiveOpenUnderTheShutdownHold) {
    WatchedFlash flash(RealDrive());
    // Yes to the confirmation, no to the restart.
    flash.fixture.Click({Answer::Yes, Answer::No});
    ASSERT_EQ(flash.fixture.Form().GroupBox2.Caption(), "Flash Completed.");

    const auto& sent = flash.Watch().sent;
    // An empty list would let the loop below pass without checking anything, and front() needs an
    // entry.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().opcode, 0x1B);  // the first command that changes the drive
    for (const SentCommand& command : sent) {
        EXPECT_EQ(command.mode, drive::OpenMode::Exclusive) << int(command.opcode);
        EXPECT_TRUE(command.holdAlive) << int(command.opcode);
    }
    // Shows that the loop above also covered Write Buffer commands and not merely those that
    // prepare the drive.
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(),
                            [](const SentCommand& c) { return c.opcode == 0x3B; }));
    // Taken once, by the program's file name, with the reason the desktop shows; let go at the
    // end, before the restart question.
    EXPECT_EQ(flash.fixture.platform.holdRequests,
              std::vector<std::string>{"Fwpak | Flashing drive firmware"});
    EXPECT_EQ(*flash.holdsAlive, 0);
    EXPECT_FALSE(flash.fixture.Form().CurDrive->HeldExclusively());

    // The next click opens the drive anew.
    flash.Watch().sent.clear();
    flash.fixture.Click({Answer::Yes, Answer::No});
    EXPECT_EQ(flash.Watch().sent.front().mode, drive::OpenMode::Exclusive);
    // The requests were not cleared between the clicks, so two means one hold for each flash.
    EXPECT_EQ(flash.fixture.platform.holdRequests.size(), 2u);
}

TEST(FlashGuards, TheHoldIsLetGoBeforeTheRestartAndAfterAFailure) {
    {
        WatchedFlash flash(RealDrive());
        flash.fixture.Click({Answer::Yes, Answer::Yes});
        EXPECT_EQ(flash.fixture.platform.restartRequests, 1);
        // The count the platform noted when the restart was requested: the hold on shutdown was
        // already gone, so it could not stand in the way of the restart.
        EXPECT_EQ(flash.fixture.platform.holdsAtRestart, 0);
    }
    {
        FlashSetup setup = RealDrive();
        // The first Write Buffer command fails, when the hold has been taken and the drive is open
        // exclusively; both must be let go on this path as well.
        setup.drive.faults = {{0x3B, 1, drive::sim::Fault::Kind::Sense, 0x03, 0x0C, 0x00, 0}};
        WatchedFlash flash(setup);
        flash.fixture.Click({Answer::Yes});
        EXPECT_EQ(flash.fixture.platform.holdRequests.size(), 1u);
        EXPECT_EQ(*flash.holdsAlive, 0);
        EXPECT_FALSE(flash.fixture.Form().CurDrive->HeldExclusively());
    }
}

TEST(FlashGuards, NoHoldWithoutTheServiceNorForADeclinedOrSimulatedFlash) {
    {
        // A system without the service: the flash goes on and nothing is said.
        WatchedFlash flash(RealDrive());
        flash.fixture.platform.offersHolds = false;
        flash.fixture.Click({Answer::Yes, Answer::No});
        EXPECT_EQ(flash.fixture.Form().GroupBox2.Caption(), "Flash Completed.");
        // The hold is asked for even though none is given, and the missing hold does not stop the
        // flash.
        EXPECT_EQ(flash.fixture.platform.holdRequests.size(), 1u);
        EXPECT_TRUE(flash.fixture.Messages().empty());
    }
    {
        WatchedFlash flash(RealDrive());
        flash.fixture.Click({Answer::No});
        EXPECT_TRUE(flash.fixture.platform.holdRequests.empty());
        EXPECT_TRUE(flash.Watch().sent.empty());
        // The exclusive open comes before the confirmation, as the test of a drive in use shows,
        // so a declined flash has to give the drive back.
        EXPECT_FALSE(flash.fixture.Form().CurDrive->HeldExclusively());
    }
    {
        WatchedFlash flash(FlashSetup{});  // the simulated machine
        flash.fixture.Click({Answer::Yes, Answer::No});
        EXPECT_EQ(flash.fixture.Form().GroupBox2.Caption(), "Flash Completed.");
        EXPECT_TRUE(flash.fixture.platform.holdRequests.empty());
    }
}

TEST(FlashGuards, ADriveHeldByAnotherProgramIsRefusedByNameBeforeAnythingIsAsked) {
    FlashSetup setup = RealDrive();
    setup.drive.exclusiveOpenError = 16;
    WatchedFlash flash(setup);
    // Yes to everything: had a confirmation come up, the flash would have gone on and the checks
    // below would fail.
    flash.fixture.Click({Answer::Yes, Answer::Yes});

    EXPECT_EQ(flash.fixture.Messages(),
              std::vector<std::string>{
                  "The drive sim:D can't be opened for this program alone, as a flash needs; "
                  "nothing was sent to it.\n"
                  "Error: 16, Device or resource busy\n"
                  "A drive that is mounted or in use by another program (a burning application) "
                  "is refused: unmount it or close that program, then try again."});
    EXPECT_EQ(flash.fixture.backend.shown.size(), 1u);  // no confirmation
    EXPECT_TRUE(flash.Watch().sent.empty());
    // The drive's own log is checked as well as the watcher's, which would miss a command sent
    // around it.
    EXPECT_TRUE(flash.fixture.Drive().Log().empty());
    EXPECT_TRUE(flash.fixture.platform.holdRequests.empty());
    EXPECT_TRUE(flash.fixture.Form().GroupBox2.Caption().empty());
    EXPECT_EQ(flash.fixture.Form().LastFlash(), app::FlashResult::DriveInUse);
}

TEST(FlashGuards, ASimulatedFlashAnswersTheRestartWithoutRestarting) {
    FlashFixture fixture;  // the simulated machine, first edition
    fixture.Click({Answer::Yes, Answer::Yes});
    // The confirmation, the restart question and the notice that replaces the restart. Answering
    // no leaves out the notice, hence two below.
    ASSERT_EQ(fixture.backend.shown.size(), 3u);
    EXPECT_EQ(fixture.backend.shown[1].text,
              "The system needs to be restarted for the changes to take effect ?");
    EXPECT_EQ(fixture.backend.shown[2].text, "The simulated machine needs no restart.");
    EXPECT_EQ(fixture.platform.restartRequests, 0);

    FlashFixture declined;
    declined.Click({Answer::Yes, Answer::No});
    EXPECT_EQ(declined.backend.shown.size(), 2u);
    EXPECT_EQ(declined.platform.restartRequests, 0);
}

}  // namespace
}  // namespace fwpak::test
