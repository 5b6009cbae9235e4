// What the drive helper lets through to a drive: the commands the program's drive list and its
// flash send, each only in the form the program sends it (operation code, mode, buffer,
// direction, length), and nothing else. Commands that change the drive or disturb another
// program's use of it pass only on a device opened for this program alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "drive/Transport.h"

namespace fwpak::drive::helper {

enum class CommandVerdict : uint8_t {
    Allowed,        // on any open device
    ExclusiveOnly,  // only on a device opened exclusively
    Refused,        // never
};

struct CommandCheck {
    CommandVerdict verdict = CommandVerdict::Refused;
    // False for a command whose data-in the program never reads (the disc probe's READ CD):
    // the helper answers with no data, so no disc content reaches the program.
    bool returnsData = true;
};

CommandCheck CheckCommand(const std::array<uint8_t, 12>& cdb, DataDirection direction,
                          uint32_t length);

// "0x28": the operation code as the helper's refusals name it.
std::string OperationCodeText(uint8_t opcode);

}  // namespace fwpak::drive::helper
