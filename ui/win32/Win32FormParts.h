// What the Win32 window's files share: the ids of the controls that raise user events, the
// lists' item height, and reading a control's text.
#pragma once

#include <string>

#include "ui/win32/Win32Api.h"

namespace fwpak::ui::win32 {

constexpr int kItemHeight = 16;  // the table's item height of both lists

enum ControlId : int { kComboBoxId = 101, kFileListId = 102, kFlashButtonId = 103 };

std::string TextOf(HWND window);

}  // namespace fwpak::ui::win32
