// The main window's controls, placed as the window's layout table says.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "ui/Controls.h"

namespace fwpak::ui {

struct ControlPlacement {
    const char* name;
    ControlKind kind;
    const char* parent;  // nullptr for the window itself
    Rect rect;
    const char* caption;
    int tabOrder;
};

// Window, Panel1, SelectDriveLabel, ComboBox, FileListBox1, GroupBox2, ProgressBar, FlashButton.
const std::array<ControlPlacement, 8>& FlashFormLayout();

inline constexpr const char* kFormFontName = "System";
inline constexpr int kFormFontPixels = 16;
inline constexpr bool kFormFontBold = true;

// The controls of one window, made from the layout.
struct FlashFormControls {
    FlashFormControls(Backend& backend, platform::Platform& platform);

    Control Form;
    Control Panel1;
    Control SelectDriveLabel;
    ui::ComboBox ComboBox;
    ui::FileListBox FileListBox1;
    Control GroupBox2;
    ui::ProgressBar ProgressBar;
    Button FlashButton;

    // In layout order.
    std::array<Control*, 8> All();
    Control* Find(const std::string& name);

    bool Closed = false;  // the window was asked to close
};

}  // namespace fwpak::ui
