// Template mode: the model database, the choice of model and image file, and the Build
// button's handler, which writes the output flasher with its status texts and progress.
#include <algorithm>
#include <climits>
#include <filesystem>
#include <optional>

#include "app/Main.h"
#include "app/Texts.h"
#include "app/flasherfile/FlasherBuild.h"
#include "app/flasherfile/FlasherWriter.h"
#include "app/flasherfile/ModelDatabase.h"
#include "platform/PathText.h"

namespace fwpak::app {

namespace {

// The bar is shown anew at most this often while a build runs: a person sees it move, and a
// build of a few milliseconds is not slowed by hundreds of paints.
constexpr uint64_t kProgressShowInterval = 40;

// The progress bar: range 0 to the template's length, steps of 1024. The steps made are shown
// when the interval has passed since the bar was last shown, and at the end (Finish).
class ProgressBarSteps : public flasherfile::FlasherBuildProgress {
  public:
    ProgressBarSteps(ui::ProgressBar& bar, const platform::Platform& clock)
        : bar_(bar), clock_(clock) {}

    void Begin(std::size_t templateLength) override {
        bar_.SetMin(0);
        bar_.SetMax(static_cast<int>(std::min<std::size_t>(templateLength, INT_MAX)));
        bar_.SetPosition(0);
        bar_.SetStep(static_cast<int>(flasherfile::kProgressStepBytes));
        shownAt_ = clock_.ElapsedMilliseconds();
    }

    void StepsMade(std::size_t steps) override {
        made_ = steps;
        const uint64_t now = clock_.ElapsedMilliseconds();
        if (now - shownAt_ < kProgressShowInterval) return;
        Show();
        shownAt_ = now;
    }

    // The steps not shown yet, shown: where the bar stopped, or the end.
    void Finish() {
        if (made_ > shown_) Show();
    }

  private:
    // As many StepIt as steps were made: the position moves by the step, kept within the range.
    void Show() {
        const int64_t target =
            int64_t{bar_.Position()} + int64_t{bar_.Step()} * static_cast<int64_t>(made_ - shown_);
        bar_.SetPosition(static_cast<int>(std::min<int64_t>(target, INT_MAX)));
        shown_ = made_;
        bar_.Repaint();
    }

    ui::ProgressBar& bar_;
    const platform::Platform& clock_;
    std::size_t made_ = 0;
    std::size_t shown_ = 0;
    uint64_t shownAt_ = 0;
};

}  // namespace

bool TFlashForm::NewBuildFlashProgram() {
    GroupBox2.SetCaption("Building " + BinFileName + "  Please wait... ");
    GroupBox2.Repaint();

    const auto model = SelectedModel();
    const std::string imagePath = FileListBox1.FileName();
    if (!model || imagePath.empty()) {
        Ui().ShowMessage("Building fail: choose a model and an image file first");
        return false;
    }

    flasherfile::FlasherBuildRequest request;
    request.templatePath = services_.platform.ExecutablePath();
    request.keyWord = Package().KeyWord();
    const std::size_t i = *model;
    request.model = {ModelList[i],   InquiryList[i], FwRangeList[i],
                     BinMaskList[i], VendorList[i],  NoteList[i]};
    request.imagePath = platform::PathFromText(imagePath);
    request.outputDirectory = services_.platform.CurrentDirectory();

    ProgressBarSteps progress(ProgressBar, services_.platform);
    const flasherfile::FlasherBuildOutcome outcome =
        flasherfile::BuildFlasherFile(request, &progress);
    progress.Finish();
    if (outcome.imageSize) ImageSize = *outcome.imageSize;
    if (!outcome.complete) {
        Ui().ShowMessage(outcome.message);
        return false;
    }
    // The result is shown with the bar back at its start: one paint of the status box shows both.
    GroupBox2.SetCaption("Build " + flasherfile::FlasherOutputName(BinFileName) + " complete!");
    ProgressBar.SetPosition(0);
    GroupBox2.Repaint();
    return true;
}

void TFlashForm::StartTemplateMode() {
    const std::filesystem::path directory = services_.platform.CurrentDirectory();
    ListDirectory = platform::PathToText(directory);
    FileListBox1.SetDirectory(directory);
    if (!RetriveINI()) return;
    FileListBox1.SetVisible(true);
    SelectDriveLabel.SetCaption("Select Model: ");
    FlashButton.SetCaption("Build");
    FlashButton.SetEnabled(false);
}

bool TFlashForm::RetriveINI() {
    ClearModelLists();

    const flasherfile::ModelDatabase database = flasherfile::ReadModelDatabase(
        flasherfile::ModelDatabasePath(services_.platform.ExecutablePath()), services_.platform);
    if (!database.Ok()) {
        Ui().ShowMessage(database.error);
        Quit();
        return false;
    }

    // The lists stay in step with the drop-down: entry k of each is the model of entry k.
    ComboBox.SetItemIndex(-1);
    for (const flasherfile::ModelEntry& read : database.models) {
        ComboBox.Add(flasherfile::DropDownEntry(read));
        const flasherfile::ModelEntry model = flasherfile::NormalisedForPackage(read);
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
    BinFileName = platform::PathToText(platform::PathFromText(FileListBox1.FileName()).filename());
    FlashButton.SetEnabled(SelectedModel().has_value() && !BinFileName.empty());
}

}  // namespace fwpak::app
