// What differs between the two editions of the program.
#pragma once

#include "profiles/ProfileTable.h"

namespace fwpak::app {

struct Edition {
    int number = 1;
    const profiles::ProfileTable* profileTable = nullptr;

    // The second edition refuses a drive whose revision starts with another character than
    // the package's version, and offers no restart.
    bool ChecksFirstCharacter() const { return number == 2; }
    bool OffersRestart() const { return number != 2; }
};

inline Edition FirstEdition() {
    return {1, &profiles::Edition1Table()};
}
inline Edition SecondEdition() {
    return {2, &profiles::Edition2Table()};
}

}  // namespace fwpak::app
