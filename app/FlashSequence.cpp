// The flash sequence (to be completed).
#include "app/Main.h"

namespace fwpak::app {

void TFlashForm::FlashButtonClick() {
    if (TemplateMode) {
        Ui().SetCursor(ui::Cursor::Hourglass);
        NewBuildFlashProgram();
        Ui().SetCursor(ui::Cursor::Default);
        return;
    }
}

}  // namespace fwpak::app
