// Reads a simulated machine from its JSON description (MACHINE.json):
//   {"drives": [{"vendor": "NORDA", "product": "CDW-4816", "revision": "A150",
//                "flash_id": "37 8C 00 01", "becoming_ready": 0, "medium": false,
//                "revision_after_burn": "A1B3",
//                "faults": [{"opcode": "3B", "occurrence": 5, "sense": "03 0C 00"},
//                           {"opcode": "3B", "occurrence": 2, "transport": "timeout"},
//                           {"opcode": "3C", "occurrence": 2, "corrupt_offset": 100},
//                           {"opcode": "3B", "occurrence": 34, "signal": "SIGINT"}]}]}
// Every drive key but vendor, product and revision is optional. A top-level
// "write_rights": false makes the machine refuse this process the rights to write to drives.
// Anything else is refused with the reason, naming the place ("drives[1].flash_id: ...").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "drive/sim/SimDrive.h"

namespace fwpak::drive::sim {

struct MachineDescription {
    std::vector<sim::SimDriveConfig> drives;
    bool writeRights = true;
    std::string error;  // empty when the description was read
    bool Ok() const { return error.empty(); }
};

// The simulated machine gives its drives the letters D to Z.
inline constexpr std::size_t kMaxSimDrives = 23;

MachineDescription ParseMachineJson(std::string_view text);

// Reads and parses the file; errors name the file.
MachineDescription LoadMachineJson(const std::string& path);

}  // namespace fwpak::drive::sim
