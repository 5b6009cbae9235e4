#include "drive/sim/DemoMachine.h"

namespace fwpak::drive::sim {

std::vector<SimDriveConfig> DemoMachineDrives() {
    std::vector<SimDriveConfig> drives(4);
    // A drive of the first sample model whose flash chip takes the critical-state profile.
    drives[0].vendor = "NORDA";
    drives[0].product = "CDW-4816";
    drives[0].revision = "A150";
    drives[0].flashId = {0x37, 0x8C, 0x00, 0x01};
    drives[0].becomingReady = 3;
    // The same model with a chip matched by identity and variant.
    drives[1].vendor = "NORDA";
    drives[1].product = "CDW-4816";
    drives[1].revision = "A120";
    drives[1].flashId = {0xBF, 0xD7, 0x00, 0x03};
    // The second sample model (its package accepts any revision).
    drives[2].vendor = "NORDA";
    drives[2].product = "CDW-5224";
    drives[2].revision = "B510";
    drives[2].medium = true;
    // A drive no sample package is for.
    drives[3].vendor = "OTHERCO";
    drives[3].product = "DVD-RW 9000";
    drives[3].revision = "1.00";
    return drives;
}

}  // namespace fwpak::drive::sim
