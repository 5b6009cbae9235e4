// A flash-profile table: the code area (the profiles' code blocks, concatenated) followed by
// the directory of 6-byte entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fwpak::profiles {

struct ProfileTable {
    std::span<const uint8_t> codeArea;
    std::span<const uint8_t> directory;  // 6 bytes per entry
    // True when the code blocks are stand-ins of the right shape rather than the controllers'
    // code supplied by a distributor. Stand-in code is never sent to a real drive.
    bool standIn = true;

    std::size_t EntryCount() const { return directory.size() / 6; }
};

// The table of the first edition (ten entries) and of the second (nine entries).
const ProfileTable& Edition1Table();
const ProfileTable& Edition2Table();

}  // namespace fwpak::profiles
