#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

#include "platform/linux/LinuxPlatform.h"

namespace fwpak::platform::linuxos {
namespace {

namespace fs = std::filesystem;

TEST(LinuxPlatform, KnowsItsExecutableAndMovesBetweenDirectories) {
    LinuxPlatform platform;
    EXPECT_EQ(platform.ExecutablePath().filename(), "fwpak_tests");
    EXPECT_TRUE(platform.ExecutablePath().is_absolute());

    const fs::path before = platform.CurrentDirectory();
    ASSERT_TRUE(platform.SetCurrentDirectory(fs::temp_directory_path()));
    EXPECT_EQ(fs::canonical(platform.CurrentDirectory()), fs::canonical(fs::temp_directory_path()));
    EXPECT_FALSE(platform.SetCurrentDirectory(fs::temp_directory_path() / "fwpak-no-such-dir"));
    EXPECT_EQ(fs::canonical(platform.CurrentDirectory()), fs::canonical(fs::temp_directory_path()));
    ASSERT_TRUE(platform.SetCurrentDirectory(before));
}

// While held, the signals that end a program only note a request (a second one too), nested
// holds keep it, and the last release puts back what was there before.
TEST(LinuxPlatform, HeldTerminationSignalsAreOnlyNoted) {
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    LinuxPlatform platform;
    EXPECT_FALSE(platform.TerminationRequested());

    platform.HoldTermination();
    platform.HoldTermination();
    EXPECT_FALSE(platform.TerminationRequested());
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGINT}) {
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_TRUE(platform.TerminationRequested()) << signal;
    }
    platform.ReleaseTermination();
    EXPECT_TRUE(platform.TerminationRequested());  // still held once
    platform.ReleaseTermination();
    EXPECT_FALSE(platform.TerminationRequested());

    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);

    // A new hold starts without the old request.
    platform.HoldTermination();
    EXPECT_FALSE(platform.TerminationRequested());
    platform.ReleaseTermination();
}

}  // namespace
}  // namespace fwpak::platform::linuxos
