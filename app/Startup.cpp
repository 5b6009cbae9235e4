// Start-up: the mode test, and in flasher mode the package texts, the warning, the drive scan
// and the list of drives that may take the package.
#include <algorithm>

#include "app/Main.h"
#include "app/Texts.h"
#include "common/AsciiCase.h"
#include "common/TerminalText.h"
#include "common/TextFormat.h"

namespace fwpak::app {

void TFlashForm::FormCreate() {
    CriticalMethod = ProfileMethod = VerifyProfile = FlashAll = 0;
    IoBuffer.clear();
    ProfileCopy.clear();
    ChunkBuffer.clear();
    Controls.Form.SetCaption(VersionCaption);

    if (Package().IsTemplate()) {
        TemplateMode = 1;
        StartTemplateMode();
        return;
    }
    TemplateMode = 0;

    BuildPackageTexts();
    SelectDriveLabel.SetCaption("Select the " + VendorName + " drive you want to update:");

    if (Ui().MessageBox(WarningText(), Application().Title(), ui::Icon::Warning, ui::Buttons::YesNo,
                        ui::Question::Plain) != ui::Answer::Yes) {
        Quit();
        return;
    }

    FileListBox1.SetVisible(false);
    Controls.Form.SetCaption(VendorName + VersionCaption + ModelName);

    std::string errorText = "\nERROR:\n" + SupportedDriveLines();

    Drives = std::make_unique<drive::CDDrives>(services_.transport, *this);
    if (Drives->Count() == 0) {
        errorText += "\nCan't find ATAPI Drive !\n";
        ComboBox.SetItemIndex(-1);
        Ui().MessageBox(errorText, Application().Title(), ui::Icon::Error, ui::Buttons::Ok,
                        ui::Question::Plain);
        Quit();
        return;
    }

    ListEligibleDrives(errorText);
    if (ComboBox.Count() == 0) {
        Ui().MessageBox(errorText, Application().Title(), ui::Icon::Error, ui::Buttons::Ok,
                        ui::Question::Plain);
        Quit();
        return;
    }

    ComboBox.SetItemIndex(0);
    Drives->Select(static_cast<int16_t>(ComboDrive[0] & 0xFFFF));
    IoBuffer.assign(kIoBufferSize, 0);
    Drives->Current()->SetDataBuffer(IoBuffer.data(), kIoBufferSize);
    CheckNewFormatBIN();
    ComboBoxChange();
}

void TFlashForm::BuildPackageTexts() {
    const auto& package = Package();
    // The texts shown are single-line fields: a line break a crafted package carries in them
    // must not start a line of its own inside the warning.
    VendorName = text::OneLine(text::UpperCase(package.Vendor()));
    ModelName = text::OneLine(package.Model());
    InquiryId = text::LeftAligned(package.Inquiry(), 24);
    RevRange = text::OneLine(text::RightAligned(package.FwRange(), 9));
    RevLow = text::RightAligned(package.FwRange(), 4);
    RevHigh = text::RightAligned(text::From(package.FwRange(), 5), 4);
}

std::string TFlashForm::WarningText() const {
    std::string text =
        "\nWARNING:\n\nThis flash utility only supports " + VendorName + " " + ModelName;
    if (Package().AcceptsAnyRevision()) {
        text += " drive. ";
        text += "\nPlease REMOVE disc and close all applications before run this utility!";
        text += "\nDon't turn off the system while flash is in progress! ";
    } else {
        text += " drive with firmware:" + RevRange;
        text += "\nPlease REMOVE disc and close all applications before run this utility! ";
        text += "\nDon't turn off the system while the flash is in progress!";
    }
    return text + "\n\nDo you wish to continue?\n";
}

std::string TFlashForm::SupportedDriveLines() const {
    if (Package().AcceptsAnyRevision()) {
        return "\nCan't found " + ModelName + " drive !\n" + "\nThis flash utility only supports " +
               ModelName + "\n";
    }
    return "\nCan't found " + ModelName + " firmware: " + RevRange + " drive !\n" +
           "\nThis flash utility only supports " + ModelName + " firmware: " + RevRange + "\n";
}

// Judges every detected drive. The drive list and ComboDrive stay in step: an eligible drive
// beyond ComboDrive's capacity is not offered (it could not be selected). The line a drive is
// listed by asks it anew; a drive whose fresh answer failed, or differs from the identity it was
// judged by, is not offered but shown among the drives that are not eligible: what is flashed
// is only ever what the drive itself said and was judged on.
void TFlashForm::ListEligibleDrives(std::string& errorText) {
    errorText += "\nDetected drives:\n" + std::string(59, '-') + "\n";
    ComboDriveCount = 0;
    heldWhileListed_.clear();
    for (int i = 0; i < Drives->Count(); ++i) {
        Drives->Select(static_cast<int16_t>(i));
        drive::CDDrive& current = *Drives->Current();
        const std::string judgedLine = current.Line();
        const bool eligible = CheckCondition();
        const std::string line = current.DeviceLine();
        const bool sameDrive = current.IdentityKnown() && line == judgedLine;
        if (eligible && sameDrive) {
            if (ComboDriveCount < kComboDriveEntries) {
                ComboBox.Add(line);
                ComboDrive[static_cast<std::size_t>(ComboDriveCount++)] = i;
            }
        } else {
            errorText += text::OneLine(line) + "\n";
            const drive::CommandFailure failure = current.LastFailure();
            if (eligible && !current.IdentityKnown() &&
                failure.errorKind == drive::ErrorKind::InUse) {
                heldWhileListed_.push_back({current.DevicePath(), failure});
            }
        }
    }
}

}  // namespace fwpak::app
