// The transport that keeps the window answering while a drive command runs: the window is asked
// to answer for as long as the command is out, never after; the command's outcome, its data and
// its exception come back as if the command had run on the caller's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "drive/AnsweringTransport.h"
#include "platform/AnsweringPlatform.h"
#include "tests/support/FakePlatform.h"

namespace fwpak::test {
namespace {

using namespace std::chrono_literals;

// One device whose commands end only when the test lets them: on release, or after `answers`
// calls of keepAnswering.
class HeldDevice : public drive::Transport {
  public:
    bool PassThrough() const override { return true; }
    std::vector<drive::DeviceAddress> Scan() override { return {{'D', 0, 0, 0}}; }
    std::string DevicePath(const drive::DeviceAddress&) const override { return "held"; }
    std::string ErrorText(uint32_t) const override { return {}; }
    drive::OpenOutcome Open(const drive::DeviceAddress&, drive::OpenMode) override {
        return {std::make_unique<Handle>(*this), 0};
    }

    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool throwOnRun = false;

  private:
    class Handle : public drive::DeviceHandle {
      public:
        explicit Handle(HeldDevice& device) : device_(device) {}
        drive::CommandOutcome Execute(const drive::ScsiCommand& command) override {
            std::unique_lock lock(device_.mutex);
            device_.changed.wait(lock, [this] { return device_.released; });
            if (device_.throwOnRun) throw std::runtime_error("The drive went away.");
            command.data[0] = 0x5A;  // the data phase writes into the caller's buffer
            return {true, drive::kStatusCheckCondition, 0x02, 0x04, 0x01, 0};
        }

      private:
        HeldDevice& device_;
    };
};

TEST(AnsweringTransport, TheWindowAnswersWhileTheCommandIsOutAndGetsItsOutcome) {
    HeldDevice device;
    std::atomic<int> answers = 0;
    drive::AnsweringTransport transport(
        device,
        [&] {
            // The third time the window answered, the drive finishes.
            if (++answers == 3) device.Release();
        },
        1ms);
    auto opened = transport.Open(device.Scan().front(), drive::OpenMode::Shared);
    ASSERT_TRUE(opened.handle);

    std::array<uint8_t, 4> data{};
    drive::ScsiCommand command;
    command.cdb[0] = 0x3C;
    command.data = data;
    const drive::CommandOutcome outcome = opened.handle->Execute(command);

    // Asked while the command ran: the drive finished on the third answer (the worker may take
    // another interval or two to hand its outcome back).
    EXPECT_GE(answers.load(), 3);
    EXPECT_TRUE(outcome.delivered);
    EXPECT_EQ(outcome.status, drive::kStatusCheckCondition);
    EXPECT_EQ(outcome.senseKeyByte, 0x02);
    EXPECT_EQ(outcome.asc, 0x04);
    EXPECT_EQ(outcome.ascq, 0x01);
    EXPECT_EQ(data[0], 0x5A);
}

TEST(AnsweringTransport, ACommandThatEndsAtOnceAsksNothingAndAnExceptionReachesTheCaller) {
    HeldDevice device;
    device.Release();
    int answers = 0;
    drive::AnsweringTransport transport(
        device, [&] { ++answers; }, 10s);
    auto opened = transport.Open(device.Scan().front(), drive::OpenMode::Shared);
    std::array<uint8_t, 1> data{};
    drive::ScsiCommand command;
    command.data = data;

    EXPECT_TRUE(opened.handle->Execute(command).delivered);
    EXPECT_EQ(answers, 0);

    device.throwOnRun = true;
    EXPECT_THROW(opened.handle->Execute(command), std::runtime_error);
    EXPECT_EQ(answers, 0);
}

// The program's waits (the drive's becoming-ready polls) keep the window answering too: a wait
// is cut into pieces no longer than the interval, the window answers before each, and the time
// waited in all is the time asked for.
TEST(AnsweringPlatform, WaitsInPiecesAndAnswersBeforeEach) {
    struct Case {
        unsigned wait;
        std::vector<unsigned> pieces;
    };
    const Case cases[] = {{120, {50, 50, 20}}, {50, {50}}, {30, {30}}, {0, {0}}};
    for (const Case& c : cases) {
        platform::FakePlatform system;
        int answers = 0;
        platform::AnsweringPlatform answering(
            system, [&answers] { ++answers; }, 50);
        answering.Wait(c.wait);
        EXPECT_EQ(system.waits, c.pieces) << c.wait;
        EXPECT_EQ(answers, static_cast<int>(c.pieces.size())) << c.wait;
    }
}

// The window programs' platform is the system's in all but its waits: the holds a flash takes
// (termination requests, shutdown) reach the system, and a request it notes is seen.
TEST(AnsweringPlatform, PassesTheHoldsOfAFlashToTheSystem) {
    platform::FakePlatform system;
    system.requestTermination = [] { return true; };
    platform::AnsweringPlatform answering(system, [] {});
    answering.HoldTermination();
    EXPECT_TRUE(system.terminationHeld);
    EXPECT_TRUE(answering.TerminationRequested());
    answering.ReleaseTermination();
    EXPECT_FALSE(system.terminationHeld);
    const auto hold = answering.HoldOffShutdown("Fwpak", "Flashing drive firmware");
    EXPECT_NE(hold, nullptr);
    EXPECT_EQ(*system.holdsAlive, 1);
    EXPECT_EQ(answering.Restart().requested, true);
    EXPECT_EQ(system.restartRequests, 1);
}

}  // namespace
}  // namespace fwpak::test
