// The list of drive roots the system hands out ("C:\", "D:\", each followed by a zero
// character, the list ending in an empty string), walked root by root.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fwpak::drive::windows {

// The roots in list order. Each root takes 4 characters ("X:\" and its zero); the walk stops at
// the empty string that ends the list, or at the end of `list`, whichever comes first.
std::vector<std::string> WalkDriveRoots(std::string_view list);

}  // namespace fwpak::drive::windows
