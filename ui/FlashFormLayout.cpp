#include "ui/FlashFormLayout.h"

namespace fwpak::ui {

const std::array<ControlSpec, 8>& FlashFormLayout() {
    static const std::array<ControlSpec, 8> layout{{
        {"FlashForm", ControlKind::Form, nullptr, {192, 128, 433, 235}, "", 0},
        {"Panel1", ControlKind::Panel, "FlashForm", {0, 0, 425, 201}, "", 0},
        {"SelectDriveLabel", ControlKind::Label, "Panel1", {16, 16, 369, 25}, "", -1},
        {"ComboBox", ControlKind::ComboBox, "Panel1", {16, 40, 385, 24}, "", 0},
        {"FileListBox1", ControlKind::FileListBox, "Panel1", {16, 72, 385, 41}, "", 1},
        {"GroupBox2", ControlKind::GroupBox, "Panel1", {16, 128, 385, 49}, "", 2},
        {"ProgressBar", ControlKind::ProgressBar, "GroupBox2", {8, 16, 305, 25}, "", 0},
        {"FlashButton", ControlKind::Button, "GroupBox2", {320, 16, 57, 25}, "FLASH", 1},
    }};
    return layout;
}

namespace {
const ControlSpec& Spec(std::size_t i) {
    return FlashFormLayout()[i];
}
}  // namespace

FlashFormControls::FlashFormControls(Backend& backend, platform::Platform& platform)
    : Form(backend, Spec(0).name, Spec(0).kind, Spec(0).rect, nullptr),
      Panel1(backend, Spec(1).name, Spec(1).kind, Spec(1).rect, &Form),
      SelectDriveLabel(backend, Spec(2).name, Spec(2).kind, Spec(2).rect, &Panel1),
      ComboBox(backend, Spec(3).name, Spec(3).kind, Spec(3).rect, &Panel1),
      FileListBox1(backend, Spec(4).name, Spec(4).rect, &Panel1, platform),
      GroupBox2(backend, Spec(5).name, Spec(5).kind, Spec(5).rect, &Panel1),
      ProgressBar(backend, Spec(6).name, Spec(6).kind, Spec(6).rect, &GroupBox2),
      FlashButton(backend, Spec(7).name, Spec(7).kind, Spec(7).rect, &GroupBox2) {
    auto all = All();
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i]->SetCaption(Spec(i).caption);
        all[i]->SetTabOrder(Spec(i).tabOrder);
    }
}

std::array<Control*, 8> FlashFormControls::All() {
    return {&Form,         &Panel1,    &SelectDriveLabel, &ComboBox,
            &FileListBox1, &GroupBox2, &ProgressBar,      &FlashButton};
}

Control* FlashFormControls::Find(const std::string& name) {
    for (Control* control : All()) {
        if (control->Name() == name) return control;
    }
    return nullptr;
}

}  // namespace fwpak::ui
