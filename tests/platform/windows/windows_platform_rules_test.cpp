// The Windows platform's portable rules: the current directory as composed from the drive and
// its directory, and the order of the restart steps with the title each failure shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/DirectoryText.h"
#include "platform/windows/RestartSequence.h"

namespace fwpak::platform::windows {
namespace {

TEST(WindowsCurrentDirectory, DriveLetterColonBackslashAndTheDrivesDirectory) {
    struct Case {
        int drive;
        const char* directoryOfDrive;
        const char* expected;
    };
    const Case cases[] = {
        {2, "C:\\", "C:\\"},            // the root: drive, colon, backslash
        {2, "C:\\Fwpak", "C:\\Fwpak"},  // with the drive, as the run time gives it
        {3, "D:\\tools\\fw", "D:\\tools\\fw"},
        {0, "\\images", "A:\\images"},     // without the drive
        {25, "deep\\er", "Z:\\deep\\er"},  // without the leading backslash
        {2, "", "C:\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComposeCurrentDirectory(c.drive, c.directoryOfDrive), c.expected)
            << c.directoryOfDrive;
    }
    // No fixed buffer: a directory longer than 256 characters stays whole.
    const std::string deep = "C:\\" + std::string(400, 'd');
    EXPECT_EQ(ComposeCurrentDirectory(2, deep), deep);
}

// Steps that succeed unless told to fail, recording what was called.
class ScriptedSteps : public RestartSteps {
  public:
    bool IsNtFamily() override { return Call("family", ntFamily); }
    bool OpenProcessToken() override { return Call("token", failing != "token"); }
    bool LookupShutdownPrivilege() override { return Call("lookup", failing != "lookup"); }
    bool EnableShutdownPrivilege() override { return Call("enable", failing != "enable"); }
    void RebootForced() override { calls.push_back("reboot"); }

    bool ntFamily = true;
    std::string failing;
    std::vector<std::string> calls;

  private:
    bool Call(const char* name, bool result) {
        calls.push_back(name);
        return result;
    }
};

TEST(WindowsRestart, TheFirstFailedStepNamesItselfAndNothingRestarts) {
    struct Case {
        bool ntFamily;
        const char* failing;
        bool requested;
        const char* failedStep;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {true, "", true, "", {"family", "token", "lookup", "enable", "reboot"}},
        {true, "token", false, "OpenProcessToken() failed", {"family", "token"}},
        {true, "lookup", false, "LookupPrivilegeValue() failed", {"family", "token", "lookup"}},
        {true,
         "enable",
         false,
         "AdjustTokenPrivileges() failed",
         {"family", "token", "lookup", "enable"}},
        // The other family has no privileges to enable: straight to the reboot.
        {false, "token", true, "", {"family", "reboot"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        ScriptedSteps steps;
        steps.ntFamily = c.ntFamily;
        steps.failing = c.failing;
        const RestartOutcome outcome = RunRestart(steps);
        EXPECT_EQ(outcome.requested, c.requested);
        EXPECT_EQ(outcome.failedStep, c.failedStep);
        EXPECT_EQ(steps.calls, c.calls);
    }
}

}  // namespace
}  // namespace fwpak::platform::windows
