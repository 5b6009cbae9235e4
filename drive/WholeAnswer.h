// Which data-in commands must bring back everything they ask for. The answers of READ BUFFER
// (the image and the profile read back for comparison) and of the flash-chip identity read are
// taken byte by byte: bytes the drive never sent would read as zeros and could match an image
// that holds zeros there. INQUIRY is not among them (its answer may be shorter than the
// allocation length; its reader judges the length itself), nor are the burn's reply and the disc
// probe's data, which nothing reads.
#pragma once

#include <array>
#include <cstdint>

namespace fwpak::drive {

bool AnswerReadWhole(const std::array<uint8_t, 12>& cdb);

}  // namespace fwpak::drive
