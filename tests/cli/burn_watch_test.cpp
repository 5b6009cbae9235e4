// The burn is never silent: while the simulated drive burns (it waits until the test lets it
// go), a request to stop is answered at once on the terminal and the bar shows the seconds
// gone; the flash then ends as the drive says, with no command more than without the request.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <vector>

#include "app/Texts.h"
#include "cli/BurnWatch.h"
#include "cli/CliPlatform.h"
#include "cli/ExitCode.h"
#include "cli/FlashSession.h"
#include "support/FlashFixture.h"
#include "support/Packages.h"

namespace fwpak::cli {
namespace {

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

struct WatchedFlash {
    // `stopDuringBurn`: the user asks the program to stop once the burn has begun. The burn
    // lasts until the main loop has looked at the clock and for requests three times.
    WatchedFlash(bool stopDuringBurn, bool burnFails) : in("y\ny\n") {
        machine.Add(test::SampleDrive());
        drive::sim::SimDrive& drive = machine.Drive(0);
        if (burnFails) drive.AddFault({0x3B, 3, drive::sim::Fault::Kind::Sense, 0x03, 0x0C, 0x00});
        system.clockStep = 1000;  // each look at the clock finds a second gone
        system.requestTermination = [this, stopDuringBurn] {
            const std::lock_guard guard(mutex);
            if (!burning) return false;
            ++looksDuringBurn;
            changed.notify_all();
            return stopDuringBurn;
        };
        drive.SetBurnWait([this] {
            std::unique_lock guard(mutex);
            burning = true;
            changed.wait(guard, [this] { return looksDuringBurn >= 3; });
        });
        region = test::MakeRegion(test::SampleFields(), image);
        BurnWatch watch(machine, std::chrono::milliseconds(1));
        ui::terminal::TerminalBackend backend(out, in, {false, true, true});
        CliPlatform platform(system, true);
        watch.ShowOn(platform, backend);
        result = RunFlashSession(
            {package::PackageView(region), watch, platform, app::FirstEdition(), backend, out});
    }

    std::vector<std::array<uint8_t, 12>> Sent() const {
        std::vector<std::array<uint8_t, 12>> sent;
        for (const auto& command : machine.Drive(0).Log()) sent.push_back(command.cdb);
        return sent;
    }

    drive::sim::SimMachine machine;
    std::vector<uint8_t> image = test::SampleImage(2 * 16384, app::FlashMethod::Plain);
    std::vector<uint8_t> region;
    platform::FakePlatform system;
    std::istringstream in;
    std::ostringstream out;
    FlashSessionResult result;
    std::mutex mutex;
    std::condition_variable changed;
    bool burning = false;
    int looksDuringBurn = 0;
};

TEST(BurnWatch, AStopRequestDuringTheBurnIsAnsweredAtOnceAndTheFlashEndsAsTheDriveSays) {
    struct Case {
        const char* name;
        bool stop;
        bool burnFails;
        int exitCode;
    };
    const Case cases[] = {
        {"stop requested, burn completes", true, false, kExitDone},
        {"stop requested, burn fails", true, true, kExitBurnFailed},
        {"no request", false, false, kExitDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WatchedFlash watched(c.stop, c.burnFails);
        const std::string shown = watched.out.str();
        EXPECT_EQ(watched.result.exitCode, c.exitCode);
        EXPECT_EQ(watched.machine.Drive(0).Burned(), !c.burnFails);
        // Time passes beside the bar while the drive burns.
        EXPECT_NE(shown.find("99% 1 s"), std::string::npos);
        EXPECT_NE(shown.find("99% 2 s"), std::string::npos);
        EXPECT_EQ(Count(shown, kStopWaitsForBurn), c.stop ? 1u : 0u);
        if (c.stop) {
            // Said while the burn ran, before the burn's outcome.
            const auto said = shown.find(kStopWaitsForBurn);
            const auto waited = shown.find(app::TerminationHeldDuringBurn);
            ASSERT_NE(waited, std::string::npos);
            EXPECT_LT(said, waited);
            EXPECT_LT(said, shown.find(c.burnFails ? "Flash Fail." : "Flash Completed."));
        }
        // The request adds no command, and takes none away.
        const WatchedFlash quiet(false, c.burnFails);
        EXPECT_EQ(watched.Sent(), quiet.Sent());
    }
}

}  // namespace
}  // namespace fwpak::cli
