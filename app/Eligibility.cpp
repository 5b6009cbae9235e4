// Which drives may take the package, the choice of drive, and the disc probe.
#include <algorithm>

#include "app/Main.h"
#include "app/RevisionOrder.h"

namespace fwpak::app {

bool TFlashForm::CheckCondition() {
    if (!Drives || Drives->Current() == nullptr) return false;
    const drive::CDDrive& current = *Drives->Current();
    // A drive whose INQUIRY failed has no identity and no revision to judge: blank texts would
    // pass any comparison's lower bound, or a package for any drive.
    if (!current.IdentityKnown()) return false;
    const std::string productId = current.ProductId();
    const std::string revision = current.Revision();

    if (Package().AcceptsAnyDrive()) return true;
    if (productId != InquiryId) return false;
    if (Package().AcceptsAnyRevision()) return true;
    return CompareRevisions(revision, RevLow) >= 0 && CompareRevisions(revision, RevHigh) <= 0;
}

void TFlashForm::ComboBoxChange() {
    if (TemplateMode) {
        TemplateComboBoxChange();
    } else {
        FlasherComboBoxChange();
    }
}

// A selection that names no entry of the list (typed text) keeps the current drive: there is
// no entry of ComboDrive to use.
void TFlashForm::FlasherComboBoxChange() {
    const int k = ComboBox.ItemIndex();
    if (!Drives || k < 0 || k >= ComboDriveCount) return;
    Drives->Select(static_cast<int16_t>(ComboDrive[static_cast<std::size_t>(k)] & 0xFFFF));
    CurDrive = Drives->Current();
}

bool TFlashForm::CheckDisc() {
    if (CurDrive == nullptr) return false;
    Cdb = {0xBE, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x01, 0x10, 0x00, 0x00};
    CurDrive->SendCommand(Cdb, drive::kDirectionIn, 8);
    return CurDrive->SenseIs(0x02, 0x3A, 0x00);
}

}  // namespace fwpak::app
