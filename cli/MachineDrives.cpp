#include "cli/MachineDrives.h"

#include "drive/helper/HelperDeclined.h"

namespace fwpak::cli {

MachineDrives::MachineDrives(const CliContext& context, const ElevationOptions& options,
                             bool automatic)
    : native_(context.makeNativeTransport()) {
    const bool asked = options.elevate || !options.helperPath.empty();
    if (asked) {
        if (options.helperPath.empty() && !context.driveHelperInstalled()) {
            error_ = "--elevate needs pkexec, fwpak-drive-helper and its polkit action installed";
            return;
        }
        chosen_ = context.startDriveHelper(*native_, options.helperPath);
        if (!chosen_) {
            error_ = "the drive helper did not start (authentication cancelled or refused?)";
        }
        return;
    }
    if (automatic && !native_->MayWriteToDrives() && context.driveHelperInstalled()) {
        chosen_ = context.startDriveHelper(*native_, {});
        if (!chosen_) chosen_ = std::make_unique<drive::helper::HelperDeclinedTransport>(*native_);
    }
}

}  // namespace fwpak::cli
