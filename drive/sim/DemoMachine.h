// The demonstration machine: simulated drives that let a person try the whole program without
// a drive. Each sample image has at least one eligible drive; one drive is eligible for none.
#pragma once

#include <vector>

#include "drive/sim/SimDrive.h"

namespace fwpak::drive::sim {

std::vector<SimDriveConfig> DemoMachineDrives();

}  // namespace fwpak::drive::sim
