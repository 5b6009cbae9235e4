/*
 * Chooses the transport for a program: an asked-for helper starts or the call fails, while a
 * helper that is merely useful gives way to the native transport.
 */
#include "drive/helper/DriveReach.h"

#include "drive/ForwardingTransport.h"
#include "drive/helper/HelperDeclined.h"

namespace fwpak::drive::helper {

DriveReach ReachDrives(Transport& native, const HelperLauncher& launcher, HelperUse use,
                       const std::string& directHelper) {
    switch (use) {
        case HelperUse::Asked: {
            // A helper named directly skips the installation check.
            if (directHelper.empty() && !launcher.installed()) {
                return {nullptr, ReachFailure::HelperNotInstalled};
            }
            auto helper = launcher.start(native, directHelper);
            if (!helper) return {nullptr, ReachFailure::HelperDidNotStart};
            return {std::move(helper), ReachFailure::None};
        }
        case HelperUse::WhenNeeded:
            if (native.MayWriteToDrives() || !launcher.installed()) break;
            if (auto helper = launcher.start(native, {})) return {std::move(helper)};
            return {std::make_unique<HelperDeclinedTransport>(native)};
        case HelperUse::Never:
            break;
    }
    // The wrapper gives the caller something to own, while `native` itself stays with whoever made
    // it.
    return {std::make_unique<ForwardingTransport>(native)};
}

}  // namespace fwpak::drive::helper
