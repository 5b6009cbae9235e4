// The Windows platform's system calls, run under Wine (or on Windows): the executable's path,
// the current drive and directory, the platform family, owner-only directories and the restart's
// privilege steps for real (only the final reboot call is replaced).
#include <gtest/gtest.h>
#include <windows.h>
#undef SetCurrentDirectory  // the system macro would rename the platform member

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/files/Files.h"
#include "platform/windows/ConsoleControl.h"
#include "platform/windows/PlatformId.h"
#include "platform/windows/SystemRestartSteps.h"
#include "platform/windows/WindowsPlatform.h"
#include "support/ScratchDirectory.h"

namespace fwpak::platform::windows {
namespace {

namespace fs = std::filesystem;
namespace files = platform::files;

// The family the test run expects, from FWPAK_EXPECTED_FAMILY ("nt" unless told "other").
bool ExpectNtFamily() {
    const char* expected = std::getenv("FWPAK_EXPECTED_FAMILY");
    return expected == nullptr || std::string(expected) != "other";
}

TEST(WindowsPlatform, ExecutablePathIsThisTestProgram) {
    const fs::path path = WindowsPlatform().ExecutablePath();
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_EQ(path.filename(), "fwpak_windows_platform_tests.exe");
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
}

// The current directory is composed from the current drive and that drive's directory; it
// names the same directory the system calls current, and follows SetCurrentDirectory.
TEST(WindowsPlatform, CurrentDirectoryIsDriveAndDirectory) {
    WindowsPlatform platform;
    const fs::path before = fs::current_path();
    test::ScratchDirectory dir;
    fs::create_directory(dir / "sub dir");

    ASSERT_TRUE(platform.SetCurrentDirectory(dir / "sub dir"));
    const std::string current = platform.CurrentDirectory().string();
    ASSERT_GE(current.size(), 3u);
    EXPECT_TRUE(current[0] >= 'A' && current[0] <= 'Z') << current;
    EXPECT_EQ(current.substr(1, 2), ":\\") << current;
    EXPECT_TRUE(fs::equivalent(current, dir / "sub dir")) << current;
    EXPECT_EQ(fs::path(current).filename(), "sub dir");

    // The root of a drive: letter, colon and backslash, nothing more.
    const std::string root = current.substr(0, 3);
    ASSERT_TRUE(platform.SetCurrentDirectory(root));
    EXPECT_EQ(platform.CurrentDirectory().string(), root);

    EXPECT_FALSE(platform.SetCurrentDirectory(dir / "missing"));
    EXPECT_EQ(platform.CurrentDirectory().string(), root);
    ASSERT_TRUE(platform.SetCurrentDirectory(before));
}

TEST(PlatformId, ReportsTheFamilyTheSystemIsSetTo) {
    EXPECT_EQ(IsNtFamily(), ExpectNtFamily());
}

TEST(PrivateDirectory, MadeOnceAndNeverOverAnExistingOne) {
    test::ScratchDirectory dir;
    EXPECT_TRUE(files::CreatePrivateDirectory(dir / "mine"));
    EXPECT_TRUE(fs::is_directory(dir / "mine"));
    EXPECT_FALSE(files::CreatePrivateDirectory(dir / "mine"));
    test::WriteText(dir / "file", "x");
    EXPECT_FALSE(files::CreatePrivateDirectory(dir / "file"));
}

// The NUL device and a file stand where a console could: neither is one (NUL is a character
// device like a console, which a test of the file type alone would take for a terminal).
TEST(ConsoleStream, NeitherTheNulDeviceNorAFileIsAConsole) {
    test::ScratchDirectory dir;
    const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(nul), static_cast<DWORD>(FILE_TYPE_CHAR));
    SetStdHandle(STD_OUTPUT_HANDLE, nul);
    EXPECT_FALSE(IsConsole(platform::StandardStream::Output));

    const std::string file = (dir / "out.txt").string();
    const HANDLE disk = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(disk, INVALID_HANDLE_VALUE);
    SetStdHandle(STD_OUTPUT_HANDLE, disk);
    EXPECT_FALSE(IsConsole(platform::StandardStream::Output));

    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    CloseHandle(disk);
    CloseHandle(nul);
}

// The system's steps with the reboot call replaced by a count.
class StepsWithoutReboot : public SystemRestartSteps {
  public:
    explicit StepsWithoutReboot(int& reboots) : reboots_(reboots) {}
    void RebootForced() override { ++reboots_; }

  private:
    int& reboots_;
};

bool ShutdownPrivilegeEnabled() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    LUID shutdown{};
    LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &shutdown);
    DWORD size = 0;
    GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
    std::string buffer(size, '\0');
    bool enabled = false;
    if (GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
        const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
        for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
            const auto& entry = privileges->Privileges[i];
            if (entry.Luid.LowPart == shutdown.LowPart &&
                entry.Luid.HighPart == shutdown.HighPart) {
                enabled = (entry.Attributes & SE_PRIVILEGE_ENABLED) != 0;
            }
        }
    }
    CloseHandle(token);
    return enabled;
}

// On the NT family the privilege steps run for real and leave the shutdown privilege enabled;
// on the other family they are skipped. Either way the reboot is asked for once.
TEST(WindowsRestart, PrivilegeStepsForRealThenTheReboot) {
    int reboots = 0;
    WindowsPlatform platform([&] { return std::make_unique<StepsWithoutReboot>(reboots); });
    const RestartOutcome outcome = platform.Restart();
    EXPECT_TRUE(outcome.requested) << outcome.failedStep;
    EXPECT_EQ(outcome.failedStep, "");
    EXPECT_EQ(reboots, 1);
    if (ExpectNtFamily()) {
        EXPECT_TRUE(ShutdownPrivilegeEnabled());
    }
}

}  // namespace
}  // namespace fwpak::platform::windows
