// Starting the privileged drive helper for a program that lacks the rights to write to drives.
// On Linux: fwpak-drive-helper through pkexec, under the polkit action installed with the
// program. Elsewhere there is no helper.
#pragma once

#include <memory>
#include <string>

#include "drive/Transport.h"
#include "drive/helper/DriveReach.h"

namespace fwpak::drive::helper {

// True when pkexec, the helper and its polkit action are installed.
bool DriveHelperInstalled();

// Starts the helper through pkexec (which asks the user to authenticate), or the program
// `directHelper` directly when one is named, and connects to it. Null when it did not start or
// the authentication was cancelled or failed. `local` gives the system's error texts and must
// outlive the result.
std::unique_ptr<Transport> StartDriveHelper(const Transport& local,
                                            const std::string& directHelper = {});

// The two above, for the drive reach policy (drive/helper/DriveReach.h).
inline HelperLauncher ThisSystemsHelperLauncher() {
    return {&DriveHelperInstalled, &StartDriveHelper};
}

}  // namespace fwpak::drive::helper
