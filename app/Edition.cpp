/*
 * Ties each edition's number, which decides its behaviour, to its profile table.
 */
#include "app/Edition.h"

namespace fwpak::app {

Edition FirstEdition() {
    return {1, &profiles::Edition1Table()};
}
Edition SecondEdition() {
    return {2, &profiles::Edition2Table()};
}

}  // namespace fwpak::app
