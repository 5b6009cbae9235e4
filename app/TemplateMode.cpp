// Template mode (to be completed).
#include "app/Main.h"

namespace fwpak::app {

void TFlashForm::StartTemplateMode() {}
void TFlashForm::TemplateComboBoxChange() {}
void TFlashForm::FileListBox1Click() {}
bool TFlashForm::RetriveINI() {
    return false;
}

}  // namespace fwpak::app
