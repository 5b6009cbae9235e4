// The one policy by which the window programs and fwpak-cli reach the drives: the native
// transport, or the drive helper when asked for or when this process may not write to drives.
#include <gtest/gtest.h>

#include "drive/helper/DriveReach.h"
#include "drive/helper/HelperDeclined.h"
#include "drive/sim/SimMachine.h"

namespace fwpak::drive::helper {
namespace {

// A helper that stands for the started one: the machine itself, told apart by its hint.
class StartedHelper : public ForwardingTransport {
  public:
    using ForwardingTransport::ForwardingTransport;
    std::string WriteRightsHint() const override { return "the helper"; }
};

// Both callbacks capture this object by pointer, so it must outlive the launcher made from it. The
// test sets the two flags before the launch and reads the record afterwards.
struct Launches {
    bool installed = true;
    bool starts = true;
    std::vector<std::string> started;  // the direct helper named at each start ("" for pkexec)

    HelperLauncher Launcher() {
        return {[this] { return installed; },
                [this](const Transport& local,
                       const std::string& direct) -> std::unique_ptr<Transport> {
                    // Recorded before the outcome is decided, so a cancelled start still counts as
                    // one try.
                    started.push_back(direct);
                    if (!starts) return nullptr;
                    // The cast is well defined here because the machine behind the const reference
                    // is a non-const local of the test. The wrapper only refers to it, so the
                    // machine must outlive the result.
                    return std::make_unique<StartedHelper>(const_cast<Transport&>(local));
                }};
    }
};

TEST(DriveReach, TheHelperOnlyWhenAskedOrWhenThisProcessMayNotWrite) {
    struct Case {
        const char* what;
        HelperUse use;
        bool mayWrite;
        bool installed;
        bool starts;
        // When not empty, the launch does not depend on the installed check: "/opt/helper" with
        // installed false still expects one start and the helper reached.
        std::string direct;
        ReachFailure failure;
        const char* reached;  // "native", "helper", "declined" (native with the hint), "-"
        std::size_t startsTried;
    };
    // A helper that fails to start matters differently by use. When needed, the result is the
    // native drives with an extended hint and no failure; when asked for, it is HelperDidNotStart
    // and no drives. Both expect one start.
    const Case cases[] = {
        {"never, without rights", HelperUse::Never, false, true, true, "", ReachFailure::None,
         "native", 0},
        {"when needed, with rights", HelperUse::WhenNeeded, true, true, true, "",
         ReachFailure::None, "native", 0},
        {"when needed, not installed", HelperUse::WhenNeeded, false, false, true, "",
         ReachFailure::None, "native", 0},
        {"when needed, started", HelperUse::WhenNeeded, false, true, true, "", ReachFailure::None,
         "helper", 1},
        {"when needed, cancelled", HelperUse::WhenNeeded, false, true, false, "",
         ReachFailure::None, "declined", 1},
        {"asked, with rights", HelperUse::Asked, true, true, true, "", ReachFailure::None, "helper",
         1},
        {"asked, not installed", HelperUse::Asked, false, false, true, "",
         ReachFailure::HelperNotInstalled, "-", 0},
        {"asked directly, not installed", HelperUse::Asked, false, false, true, "/opt/helper",
         ReachFailure::None, "helper", 1},
        {"asked, cancelled", HelperUse::Asked, false, true, false, "",
         ReachFailure::HelperDidNotStart, "-", 1},
    };
    for (const auto& c : cases) {
        sim::SimMachine native;
        native.SetWriteRights(c.mayWrite);
        Launches launches;
        launches.installed = c.installed;
        launches.starts = c.starts;
        const DriveReach reach = ReachDrives(native, launches.Launcher(), c.use, c.direct);
        EXPECT_EQ(reach.failure, c.failure) << c.what;
        const std::string own = native.WriteRightsHint();
        const std::string reached = std::string(c.reached);
        // The hint is the only mark of which transport came back, so each expected outcome is
        // turned into its text; "-" stands for no drives at all.
        const std::string hint = reached == "helper"     ? "the helper"
                                 : reached == "declined" ? own + "\n" + kHelperDeclinedHint
                                 : reached == "native"   ? own
                                                         : "-";
        EXPECT_EQ(reach.drives ? reach.drives->WriteRightsHint() : "-", hint) << c.what;
        // The count also catches a needless start, which the loop below would miss when it expects
        // none. A mismatch ends the whole test, not just this case.
        ASSERT_EQ(launches.started.size(), c.startsTried) << c.what;
        for (const auto& direct : launches.started) EXPECT_EQ(direct, c.direct) << c.what;
    }
}

}  // namespace
}  // namespace fwpak::drive::helper
