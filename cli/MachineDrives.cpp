/*
 * Picks the transport for the drives once, in the constructor, and turns a failed start of the
 * helper into a message for the user. The native transport is made first because ReachDrives works
 * on it.
 */
#include "cli/MachineDrives.h"

namespace fwpak::cli {

namespace {

// An explicit request wins over `automatic`, and a helper path alone counts as one: --helper
// without --elevate still gives Asked.
drive::helper::HelperUse UseOf(const ElevationOptions& options, bool automatic) {
    if (options.elevate || !options.helperPath.empty()) return drive::helper::HelperUse::Asked;
    return automatic ? drive::helper::HelperUse::WhenNeeded : drive::helper::HelperUse::Never;
}

}  // namespace

MachineDrives::MachineDrives(const CliContext& context, const ElevationOptions& options,
                             bool automatic)
    : native_(context.makeNativeTransport()) {
    auto reach = drive::helper::ReachDrives(
        *native_, {context.driveHelperInstalled, context.startDriveHelper},
        UseOf(options, automatic), options.helperPath);
    // Taken before the failure is looked at; when it is null, Transport() falls back to the native
    // transport, so callers have to check Error() to notice the failure.
    chosen_ = std::move(reach.drives);
    switch (reach.failure) {
        case drive::helper::ReachFailure::HelperNotInstalled:
            error_ = "--elevate needs pkexec, fwpak-drive-helper and its polkit action installed";
            break;
        case drive::helper::ReachFailure::HelperDidNotStart:
            // A program named with --helper starts without asking: when it gives no greeting, it
            // is not the helper (or not one of this version).
            error_ = options.helperPath.empty()
                         ? "the drive helper did not start (authentication cancelled or refused?)"
                         : options.helperPath +
                               " is not a Fwpak drive helper: it did not start, or did not "
                               "greet as one of this version";
            break;
        case drive::helper::ReachFailure::None:
            break;
    }
}

}  // namespace fwpak::cli
