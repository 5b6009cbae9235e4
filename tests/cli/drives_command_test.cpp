// fwpak-cli drives on this machine's transport: drives that are there but cannot be opened are
// no "No optical drive found.": the command says why and exits 4.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "drive/sim/SimMachine.h"
#include "tests/support/FakePlatform.h"

namespace fwpak::cli {
namespace {

struct DrivesRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the command with a machine of these drives standing in for this machine's.
DrivesRun RunWith(std::vector<drive::sim::SimDriveConfig> drives) {
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in;
    platform::FakePlatform platform;
    const CliContext context{
        out,      err,   in,
        false,    false, false,
        platform, {},    [drives] {
                                 return std::make_unique<drive::sim::SimMachine>(drives); }};
    DrivesRun run;
    run.exitCode = RunDrives(context, {});
    run.out = out.str();
    run.err = err.str();
    return run;
}

drive::sim::SimDriveConfig Drive(uint32_t openError) {
    drive::sim::SimDriveConfig config;
    config.vendor = "NORDA";
    config.product = "CDW-4816";
    config.revision = "A150";
    config.openError = openError;
    return config;
}

TEST(DrivesCommand, DrivesThatCannotBeOpenedExit4WithTheReason) {
    const auto refused = RunWith({Drive(13), Drive(13)});
    EXPECT_EQ(refused.exitCode, kExitNotAllowed);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("fwpak-cli: 2 optical drives were found but none could be opened "
                               "(sim:D: "),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("run fwpak-cli as root or with --elevate"), std::string::npos);

    // One that opens is listed; none at all is still "none found".
    const auto one = RunWith({Drive(13), Drive(0)});
    EXPECT_EQ(one.exitCode, kExitDone);
    EXPECT_NE(one.out.find("sim:E"), std::string::npos);
    const auto none = RunWith({});
    EXPECT_EQ(none.exitCode, kExitDone);
    EXPECT_EQ(none.out, "No optical drive found.\n");
}

// Drives another program holds need time, not rights: exit 4 without the hint about rights, as
// long as every refusal says "in use" (the transport's kind of the code, not the number: on
// Windows the system's sharing refusal is one too).
TEST(DrivesCommand, DrivesInUseExit4WithoutTheHintAboutRights) {
    const struct {
        std::vector<uint32_t> openErrors;
        bool hint;
    } cases[] = {
        {{drive::kErrorDriveLocked}, false},
        {{drive::kErrorDriveLocked, drive::kErrorDriveLocked}, false},
        {{drive::kErrorDriveLocked, 13}, true},
    };
    for (const auto& c : cases) {
        std::vector<drive::sim::SimDriveConfig> drives;
        for (const uint32_t error : c.openErrors) drives.push_back(Drive(error));
        const auto run = RunWith(drives);
        EXPECT_EQ(run.exitCode, kExitNotAllowed) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("none could be opened (sim:D: Another Fwpak program is using the "
                               "drive"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("run fwpak-cli as root") != std::string::npos, c.hint) << run.err;
    }
}

}  // namespace
}  // namespace fwpak::cli
