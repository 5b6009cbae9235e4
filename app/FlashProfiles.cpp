// Flash profiles (to be completed).
#include "app/Main.h"

namespace fwpak::app {

bool TFlashForm::SetupFlashProfile(std::span<uint8_t>) {
    return false;
}
bool TFlashForm::ReadVerifyProfile(std::span<const uint8_t>) {
    return false;
}

}  // namespace fwpak::app
