// Systems without a drive helper: the program asks for its rights itself (or has them).
#include "drive/helper/HelperLaunch.h"

namespace fwpak::drive::helper {

bool DriveHelperInstalled() {
    return false;
}

std::unique_ptr<Transport> StartDriveHelper(const Transport&, const std::string&) {
    return nullptr;
}

}  // namespace fwpak::drive::helper
