// Placeholder until the profile tables are generated from their data files.
#include "profiles/ProfileTable.h"

namespace fwpak::profiles {

const ProfileTable& Edition1Table() {
    static const ProfileTable table{};
    return table;
}

const ProfileTable& Edition2Table() {
    static const ProfileTable table{};
    return table;
}

}  // namespace fwpak::profiles
