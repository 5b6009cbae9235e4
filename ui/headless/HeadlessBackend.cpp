/*
 * Records what the program shows and answers its questions at once, so that a run can be read back
 * from the lists afterwards.
 */
#include "ui/headless/HeadlessBackend.h"

namespace fwpak::ui {

void HeadlessBackend::Changed(const Control& control) {
    if (control.Kind() != ControlKind::ProgressBar) return;
    // The cast relies on every control of this kind being a ProgressBar object.
    const auto& bar = static_cast<const ProgressBar&>(control);
    const ProgressState state{bar.Min(), bar.Max(), bar.Position(), bar.Step()};
    // Only the last state is compared: positions 0, 0, 10, 0 are recorded as 0, 10, 0.
    if (progress.empty() || !(progress.back() == state)) progress.push_back(state);
}

void HeadlessBackend::Repaint(const Control& control) {
    if (control.Name() == "GroupBox2") {
        statusCaptions.push_back(control.Caption());
        events.push_back("status: " + control.Caption());
    }
}

ui::Answer HeadlessBackend::MessageBox(const std::string& text, const std::string& title, Icon icon,
                                       Buttons buttons, Question question) {
    ui::Answer answer = ui::Answer::Ok;
    if (buttons == Buttons::YesNo) {
        answer = ui::Answer::No;
        // Only a Yes/No box uses up a scripted answer; an Ok box leaves the script as it is.
        if (!script_.empty()) {
            answer = script_.front();
            script_.pop_front();
        }
    }
    shown.push_back({false, text, title, icon, buttons, answer, question});
    events.push_back("box: " + text);
    return answer;
}

void HeadlessBackend::ShowMessage(const std::string& text) {
    shown.push_back({true, text, {}, Icon::None, Buttons::Ok, ui::Answer::Ok});
    events.push_back("message: " + text);
}

std::vector<std::string> HeadlessBackend::Texts() const {
    std::vector<std::string> texts;
    for (const auto& message : shown) texts.push_back(message.text);
    return texts;
}

}  // namespace fwpak::ui
