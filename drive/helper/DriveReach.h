// How a program reaches this machine's drives: through its own native transport, or through the
// privileged drive helper. One policy for the window programs and fwpak-cli.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "drive/Transport.h"

namespace fwpak::drive::helper {

// Starting the helper: whether it is installed, and its start (through pkexec, or the named
// program directly); null when it did not start. The first argument gives the system's error
// texts and outlives the result.
struct HelperLauncher {
    std::function<bool()> installed;
    std::function<std::unique_ptr<Transport>(const Transport& local, const std::string& direct)>
        start;
};

enum class HelperUse {
    // The native transport only.
    Never,
    // The helper through pkexec when this process may not write to drives and the helper is
    // installed. When it does not start (the user cancelled the authentication), the native
    // transport, whose rights hint then says how to flash through the helper.
    WhenNeeded,
    // The helper, asked for: through pkexec, or the program `directHelper` started directly.
    Asked,
};

// Why the asked-for helper is not there.
enum class ReachFailure { None, HelperNotInstalled, HelperDidNotStart };

struct DriveReach {
    std::unique_ptr<Transport> drives;  // null on a failure
    ReachFailure failure = ReachFailure::None;
};

// The drives as `use` says, over `native`, which must outlive the result.
DriveReach ReachDrives(Transport& native, const HelperLauncher& launcher, HelperUse use,
                       const std::string& directHelper = {});

}  // namespace fwpak::drive::helper
