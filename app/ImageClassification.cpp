// Image classification (to be completed).
#include "app/Main.h"

namespace fwpak::app {

bool TFlashForm::CheckNewFormatBIN() {
    ImageSize = Package().ImageSize();
    return false;
}

}  // namespace fwpak::app
