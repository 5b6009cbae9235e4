// The package builder (to be completed).
#include "app/Main.h"

namespace fwpak::app {

bool TFlashForm::NewBuildFlashProgram() {
    return false;
}

}  // namespace fwpak::app
