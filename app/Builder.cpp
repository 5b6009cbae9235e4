// The package builder of template mode: writes the output flasher for the chosen model and
// image file, with its status texts and progress.
#include <algorithm>
#include <climits>

#include "app/FlasherBuild.h"
#include "app/FlasherWriter.h"
#include "app/Main.h"

namespace fwpak::app {

namespace {

// The progress bar: range 0 to the template's length, steps of 1024.
class ProgressBarSteps : public FlasherBuildProgress {
  public:
    explicit ProgressBarSteps(ui::ProgressBar& bar) : bar_(bar) {}

    void Begin(std::size_t templateLength) override {
        bar_.SetMin(0);
        // The bar counts in int, so a template longer than INT_MAX is capped there instead of
        // being converted to a wrong, possibly negative maximum.
        bar_.SetMax(static_cast<int>(std::min<std::size_t>(templateLength, INT_MAX)));
        bar_.SetPosition(0);
        bar_.SetStep(static_cast<int>(kProgressStepBytes));
    }

    void StepsMade(std::size_t steps) override {
        // The argument is a running total, not an increment: after a report of 3, a report of 5
        // moves the bar two steps, and a repeated or smaller total moves it none. Begin leaves the
        // count alone, so one object serves one build.
        for (; made_ < steps; ++made_) bar_.StepIt();
        bar_.Repaint();
    }

  private:
    ui::ProgressBar& bar_;
    std::size_t made_ = 0;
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

    FlasherBuildRequest request;
    // The running program is itself the template that the new flasher is made from.
    request.templatePath = services_.platform.ExecutablePath();
    request.keyWord = Package().KeyWord();
    const std::size_t i = *model;
    // The lists run in parallel: one index picks the fields of a single model from all of them.
    request.model = {ModelList[i],   InquiryList[i], FwRangeList[i],
                     BinMaskList[i], VendorList[i],  NoteList[i]};
    request.imagePath = imagePath;
    request.outputDirectory = services_.platform.CurrentDirectory();

    ProgressBarSteps progress(ProgressBar);
    const FlasherBuildOutcome outcome = BuildFlasherFile(request, &progress);
    // Taken over before the outcome is judged, so a build that fails after finding the size still
    // changes ImageSize.
    if (outcome.imageSize) ImageSize = *outcome.imageSize;
    if (!outcome.complete) {
        Ui().ShowMessage(outcome.message);
        return false;
    }
    GroupBox2.SetCaption("Build " + FlasherOutputName(BinFileName) + " complete!");
    GroupBox2.Repaint();
    ProgressBar.SetPosition(0);
    return true;
}

}  // namespace fwpak::app
