/*
 * Holds the main window's placement table and builds the controls from it. The row number ties
 * everything together: the constructor picks rows by fixed index, and All() must list the controls
 * in the same order, or captions and tab orders land on the wrong control.
 */
#include "ui/FlashFormLayout.h"

namespace fwpak::ui {

const std::array<ControlPlacement, 8>& FlashFormLayout() {
    // A child's rectangle counts from its parent's corner: FlashButton ends at 320 + 57 = 377,
    // inside GroupBox2's width of 385.
    static const std::array<ControlPlacement, 8> layout{{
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
const ControlPlacement& PlacementOf(std::size_t i) {
    return FlashFormLayout()[i];
}
}  // namespace

// Members are built in the order the struct declares them, whatever the order here. Each parent is
// declared before its children, so the parent pointers lead to finished controls.
FlashFormControls::FlashFormControls(Backend& backend, platform::Platform& platform)
    : Form(backend, PlacementOf(0).name, PlacementOf(0).kind, PlacementOf(0).rect, nullptr),
      Panel1(backend, PlacementOf(1).name, PlacementOf(1).kind, PlacementOf(1).rect, &Form),
      SelectDriveLabel(backend, PlacementOf(2).name, PlacementOf(2).kind, PlacementOf(2).rect,
                       &Panel1),
      ComboBox(backend, PlacementOf(3).name, PlacementOf(3).kind, PlacementOf(3).rect, &Panel1),
      FileListBox1(backend, PlacementOf(4).name, PlacementOf(4).rect, &Panel1, platform),
      GroupBox2(backend, PlacementOf(5).name, PlacementOf(5).kind, PlacementOf(5).rect, &Panel1),
      ProgressBar(backend, PlacementOf(6).name, PlacementOf(6).kind, PlacementOf(6).rect,
                  &GroupBox2),
      FlashButton(backend, PlacementOf(7).name, PlacementOf(7).kind, PlacementOf(7).rect,
                  &GroupBox2) {
    // SetCaption reports to the backend, so the backend must be ready for these controls before
    // they are constructed.
    auto all = All();
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i]->SetCaption(PlacementOf(i).caption);
        all[i]->SetTabOrder(PlacementOf(i).tabOrder);
    }
}

std::array<Control*, 8> FlashFormControls::All() {
    return {&Form,         &Panel1,    &SelectDriveLabel, &ComboBox,
            &FileListBox1, &GroupBox2, &ProgressBar,      &FlashButton};
}

// The name must match exactly, case included. The result points into this struct and lives as long
// as it does; an unknown name gives nullptr.
Control* FlashFormControls::Find(const std::string& name) {
    for (Control* control : All()) {
        if (control->Name() == name) return control;
    }
    return nullptr;
}

}  // namespace fwpak::ui
