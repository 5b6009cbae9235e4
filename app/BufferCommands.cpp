// The drive buffer protocol (to be completed).
#include "app/Main.h"

namespace fwpak::app {

bool TFlashForm::WriteBuffer(uint32_t, std::span<const uint8_t>, uint32_t, uint8_t) {
    return false;
}
bool TFlashForm::ReadBuffer(uint32_t, std::span<uint8_t>, uint32_t) {
    return false;
}
bool TFlashForm::EntryCritical() {
    return false;
}
bool TFlashForm::WriteE2(std::span<const uint8_t>, uint16_t, uint8_t) {
    return false;
}

}  // namespace fwpak::app
