// The window's life: construction (which runs FormCreate), destruction (FormDestroy), and the
// channel's own messages shown in our message boxes.
#include "app/Main.h"

namespace fwpak::app {

TFlashForm::TFlashForm(FormServices services)
    : Controls(services.application.GetBackend(), services.platform),
      Panel1(Controls.Panel1),
      SelectDriveLabel(Controls.SelectDriveLabel),
      ComboBox(Controls.ComboBox),
      FileListBox1(Controls.FileListBox1),
      GroupBox2(Controls.GroupBox2),
      ProgressBar(Controls.ProgressBar),
      FlashButton(Controls.FlashButton),
      services_(std::move(services)) {
    ComboBox.OnChange = [this] { ComboBoxChange(); };
    FileListBox1.OnClick = [this] { FileListBox1Click(); };
    FlashButton.OnClick = [this] { FlashButtonClick(); };
    FormCreate();
}

TFlashForm::~TFlashForm() {
    FormDestroy();
}

void TFlashForm::ClearModelLists() {
    ModelList.clear();
    InquiryList.clear();
    FwRangeList.clear();
    BinMaskList.clear();
    VendorList.clear();
    NoteList.clear();
}

void TFlashForm::FormDestroy() {
    ClearModelLists();
    CurDrive = nullptr;
    Drives.reset();  // the collection destroys its drives before the buffer they used goes
    IoBuffer.clear();
    IoBuffer.shrink_to_fit();
    ChunkBuffer.clear();
    ChunkBuffer.shrink_to_fit();
    ProfileCopy.clear();
    ProfileCopy.shrink_to_fit();
}

void TFlashForm::Quit() {
    services_.application.Terminate(0);
    Controls.Closed = true;
}

void TFlashForm::ShowMessage(const std::string& text) {
    Ui().ShowMessage(text);
}

void TFlashForm::ShowErrorBox(const std::string& text) {
    Ui().MessageBox(text, services_.application.Title(), ui::Icon::Error, ui::Buttons::Ok,
                    ui::Question::Plain);
}

}  // namespace fwpak::app
