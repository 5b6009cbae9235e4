// A request to end the program during a flash, asked of the platform double at a chosen
// command: before the burn it stops the run before the next command (no burn, the program's
// own message, no failure suffix); during the burn it waits for the burn to return.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Texts.h"
#include "support/FlashFixture.h"

namespace fwpak::test {
namespace {

using ui::Answer;

bool Burnt(const drive::sim::SimDrive& drive) {
    return std::any_of(drive.Log().begin(), drive.Log().end(), [](const auto& command) {
        return command.cdb[0] == 0x3B && command.cdb[9] >= 0x80;
    });
}

// The request comes once the drive has received `commands` commands of the run.
void RequestAfter(FlashFixture& fixture, std::size_t commands) {
    drive::sim::SimDrive& drive = fixture.Drive();
    fixture.platform.requestTermination = [&drive, commands] {
        return drive.Log().size() >= commands;
    };
}

TEST(FlashTermination, ARequestBeforeTheBurnStopsBeforeTheNextCommand) {
    // The plain method of a three-block image: START STOP UNIT, TEST UNIT READY and STOP
    // PLAY/SCAN, STOP PLAY/SCAN and the stop (5), three blocks (8), three read-backs (11), then
    // the burn.
    for (const std::size_t commands :
         {std::size_t{1}, std::size_t{4}, std::size_t{6}, std::size_t{9}, std::size_t{11}}) {
        SCOPED_TRACE(commands);
        FlashFixture fixture;
        RequestAfter(fixture, commands);
        fixture.Click({Answer::Yes, Answer::No});

        EXPECT_EQ(fixture.Drive().Log().size(), commands);
        EXPECT_FALSE(Burnt(fixture.Drive()));
        EXPECT_EQ(fixture.Form().LastFlash(), app::FlashResult::Interrupted);
        EXPECT_EQ(fixture.Messages(), std::vector<std::string>{app::InterruptedBeforeBurn});
        EXPECT_EQ(fixture.Form().GroupBox2.Caption().find("Fail"), std::string::npos);
        // Held from the first command to the end of the run, and let go.
        EXPECT_EQ(fixture.platform.terminationHolds, 1);
        EXPECT_FALSE(fixture.platform.terminationHeld);
        EXPECT_TRUE(fixture.platform.waits.size() <= 1u);  // no polls after the request
    }
}

TEST(FlashTermination, ARequestDuringTheBurnWaitsForItAndIsSaidWhy) {
    FlashFixture fixture;
    RequestAfter(fixture, 12);  // the burn was the 12th command
    fixture.Click({Answer::Yes, Answer::No});

    EXPECT_TRUE(Burnt(fixture.Drive()));
    EXPECT_EQ(fixture.Form().LastFlash(), app::FlashResult::Completed);
    EXPECT_TRUE(fixture.Messages().empty());
    const auto& captions = fixture.backend.statusCaptions;
    const auto held = std::find(captions.begin(), captions.end(), app::TerminationHeldDuringBurn);
    ASSERT_NE(held, captions.end());
    ASSERT_NE(held + 1, captions.end());
    EXPECT_EQ(*(held + 1), "Flash Completed.");
    EXPECT_FALSE(fixture.platform.terminationHeld);
}

TEST(FlashTermination, NoRequestNoDifferenceAndAFailedBurnIsItsOwnResult) {
    {
        FlashFixture fixture;
        fixture.Click({Answer::Yes, Answer::No});
        EXPECT_EQ(fixture.Form().LastFlash(), app::FlashResult::Completed);
        EXPECT_EQ(fixture.platform.terminationHolds, 1);
        EXPECT_GT(fixture.platform.terminationQueries, 0);
    }
    {
        FlashSetup setup;
        setup.drive.faults = {{0x3B, 4, drive::sim::Fault::Kind::Sense, 0x03, 0x0C, 0x00, 0, 0}};
        FlashFixture fixture(setup);
        fixture.Click({Answer::Yes, Answer::No});
        EXPECT_EQ(fixture.Form().LastFlash(), app::FlashResult::BurnFailed);
        EXPECT_EQ(fixture.Form().LastPhase(), "Don't turn off the system, Flash is in progress...");
    }
    {
        // Declined: nothing held.
        FlashFixture fixture;
        fixture.Click({Answer::No});
        EXPECT_EQ(fixture.platform.terminationHolds, 0);
    }
}

}  // namespace
}  // namespace fwpak::test
