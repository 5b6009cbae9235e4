// Template mode: the model database, the choice of model and image file.
#include <filesystem>
#include <optional>

#include "app/Main.h"
#include "app/ModelDatabase.h"

namespace fwpak::app {

void TFlashForm::StartTemplateMode() {
    ListDirectory = services_.platform.CurrentDirectory().string();
    FileListBox1.SetDirectory(ListDirectory);
    if (!RetriveINI()) return;
    FileListBox1.SetVisible(true);
    SelectDriveLabel.SetCaption("Select Model: ");
    FlashButton.SetCaption("Build");
    FlashButton.SetEnabled(false);
}

bool TFlashForm::RetriveINI() {
    ClearModelLists();

    const ModelDatabase database =
        ReadModelDatabase(ModelDatabasePath(services_.platform.ExecutablePath()), services_.platform);
    if (!database.Ok()) {
        Ui().ShowMessage(database.error);
        Quit();
        return false;
    }

    // The lists stay in step with the drop-down: entry k of each is the model of entry k.
    ComboBox.SetItemIndex(-1);
    for (const ModelEntry& read : database.models) {
        ComboBox.Add(DropDownEntry(read));
        const ModelEntry model = NormalisedForPackage(read);
        ModelList.push_back(model.model);
        InquiryList.push_back(model.inquiry);
        FwRangeList.push_back(model.fwRange);
        BinMaskList.push_back(model.binMask);
        VendorList.push_back(model.vendor);
        NoteList.push_back(model.note);
    }
    ComboBox.SetItemIndex(0);
    ComboBoxChange();
    return true;
}

std::optional<std::size_t> TFlashForm::SelectedModel() const {
    const int selected = ComboBox.ItemIndex();
    if (selected < 0 || static_cast<std::size_t>(selected) >= ModelList.size()) return {};
    return static_cast<std::size_t>(selected);
}

// Typed text that names no model leaves no model chosen: the file list then offers no file,
// and nothing can be built until a model is chosen from the list.
void TFlashForm::TemplateComboBoxChange() {
    if (const auto i = SelectedModel()) {
        FileListBox1.SetMask(BinMaskList[*i]);
        Controls.Form.SetCaption(VendorName + VersionCaption + FwRangeList[*i] + " [Buiding]");
    } else {
        FileListBox1.SetMask("");
        Controls.Form.SetCaption(VendorName + VersionCaption + " [Buiding]");
    }
    FlashButton.SetEnabled(false);
}

// The button is enabled only while a model and an image file are both chosen.
void TFlashForm::FileListBox1Click() {
    BinFileName = std::filesystem::path(FileListBox1.FileName()).filename().string();
    FlashButton.SetEnabled(SelectedModel().has_value() && !BinFileName.empty());
}

}  // namespace fwpak::app
