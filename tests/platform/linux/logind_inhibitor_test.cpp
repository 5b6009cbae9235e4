// The Linux platform's hold on shutdown and its restart, against stand-ins of the system's own
// services: a private D-Bus bus (dbus-daemon) with our logind stub, and a systemctl of our own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/LinuxPlatform.h"
#include "support/ScratchDirectory.h"

extern char** environ;

namespace fwpak::test {
namespace {

// A program started by the test, its standard output read line by line; ended when the test
// ends.
class Child {
  public:
    explicit Child(std::vector<std::string> argv) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        std::vector<char*> args;
        for (auto& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        out_ = ends[0];
    }
    ~Child() {
        End();
        if (out_ >= 0) close(out_);
    }

    bool Started() const { return pid_ > 0; }

    // The next line it writes; none when it writes nothing within `milliseconds` or has ended.
    std::optional<std::string> ReadLine(int milliseconds = 10000) {
        for (;;) {
            const auto newline = buffered_.find('\n');
            if (newline != std::string::npos) {
                std::string line = buffered_.substr(0, newline);
                buffered_.erase(0, newline + 1);
                return line;
            }
            pollfd readable{out_, POLLIN, 0};
            if (poll(&readable, 1, milliseconds) <= 0) return std::nullopt;
            char chunk[256];
            const ssize_t got = read(out_, chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            buffered_.append(chunk, static_cast<std::size_t>(got));
        }
    }

    void End() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

  private:
    pid_t pid_ = 0;
    int out_ = -1;
    std::string buffered_;
};

// A bus of the test's own, as the system bus is to logind.
class PrivateBus : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access("/usr/bin/dbus-daemon", X_OK) != 0) GTEST_SKIP() << "dbus-daemon is missing";
        ASSERT_TRUE(daemon_.Started());
        const auto address = daemon_.ReadLine();
        ASSERT_TRUE(address && !address->empty());
        address_ = *address;
    }

    Child daemon_{{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"}};
    std::string address_;
};

TEST_F(PrivateBus, AFlashHoldsLogindsBlockLockUntilTheHoldEnds) {
    Child logind({FWPAK_LOGIND_STUB, address_});
    ASSERT_EQ(logind.ReadLine(), "ready");
    platform::linuxos::LinuxPlatform platform({"systemctl", address_});

    auto hold = platform.HoldOffShutdown("A1B3.EXE", "Flashing drive firmware");
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(logind.ReadLine(),
              "inhibit shutdown:sleep:idle|A1B3.EXE|Flashing drive firmware|block");
    // Held: logind sees its descriptor still open.
    EXPECT_EQ(logind.ReadLine(200), std::nullopt);
    hold.reset();
    EXPECT_EQ(logind.ReadLine(), "released");
}

TEST_F(PrivateBus, WithoutLogindTheProgramGoesOnWithoutAHold) {
    // The bus is there, logind is not.
    platform::linuxos::LinuxPlatform onBus({"systemctl", address_});
    EXPECT_EQ(onBus.HoldOffShutdown("Fwpak", "Flashing drive firmware"), nullptr);
    // No bus at all.
    ScratchDirectory scratch;
    platform::linuxos::LinuxPlatform noBus(
        {"systemctl", "unix:path=" + (scratch / "no-bus").string()});
    EXPECT_EQ(noBus.HoldOffShutdown("Fwpak", "Flashing drive firmware"), nullptr);
}

// A systemctl that writes down its arguments and answers with `exitCode`.
std::string FakeSystemctl(const ScratchDirectory& scratch, int exitCode) {
    const auto path = scratch / "systemctl";
    std::ofstream(path) << "#!/bin/sh\necho \"$@\" > \"" << (scratch / "arguments").string()
                        << "\"\nexit " << exitCode << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
}

std::string Arguments(const ScratchDirectory& scratch) {
    std::string line;
    std::getline(std::ifstream(scratch / "arguments"), line);
    return line;
}

TEST(LinuxRestart, AsksForAPlainRebootThatRespectsOtherProgramsLocks) {
    ScratchDirectory scratch;
    platform::linuxos::LinuxPlatform platform({FakeSystemctl(scratch, 0), {}});
    const auto outcome = platform.Restart();
    EXPECT_TRUE(outcome.requested);
    EXPECT_EQ(Arguments(scratch), "reboot");  // never --ignore-inhibitors

    ScratchDirectory refusing;
    platform::linuxos::LinuxPlatform blocked({FakeSystemctl(refusing, 1), {}});
    const auto refused = blocked.Restart();
    EXPECT_FALSE(refused.requested);
    EXPECT_EQ(refused.failedStep, "systemctl reboot failed");
}

}  // namespace
}  // namespace fwpak::test
