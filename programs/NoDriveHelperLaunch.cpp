// Systems without a drive helper: the program asks for its rights itself (or has them).
#include "programs/DriveHelperLaunch.h"

namespace fwpak::programs {

bool DriveHelperInstalled() {
    return false;
}

std::unique_ptr<drive::Transport> StartDriveHelper(const drive::Transport&, const std::string&) {
    return nullptr;
}

}  // namespace fwpak::programs
