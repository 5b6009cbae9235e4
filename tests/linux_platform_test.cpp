/*
 * Checks against the real file system that the platform reports its own executable and that a
 * failed change of directory leaves the current one as it was.
 */
#include <gtest/gtest.h>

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
    // Both sides are made canonical, as the temporary directory may be reached through a symbolic
    // link.
    EXPECT_EQ(fs::canonical(platform.CurrentDirectory()), fs::canonical(fs::temp_directory_path()));
    EXPECT_FALSE(platform.SetCurrentDirectory(fs::temp_directory_path() / "fwpak-no-such-dir"));
    EXPECT_EQ(fs::canonical(platform.CurrentDirectory()), fs::canonical(fs::temp_directory_path()));
    ASSERT_TRUE(platform.SetCurrentDirectory(before));
}

}  // namespace
}  // namespace fwpak::platform::linuxos
