/*
 * Steps through the list at fixed positions and cuts each root at its next zero: for "C:\" and
 * "D:\" the roots start at 0 and 4, and the zero at 8 ends the walk.
 */
#include "drive/windows/DriveRoots.h"

namespace fwpak::drive::windows {

namespace {
constexpr std::size_t kRootStep = 4;  // "X:\" and its zero character
}

std::vector<std::string> WalkDriveRoots(std::string_view list) {
    std::vector<std::string> roots;
    for (std::size_t position = 0; position < list.size() && list[position] != '\0';
         position += kRootStep) {
        const std::size_t end = list.find('\0', position);
        roots.emplace_back(list.substr(
            position, end == std::string_view::npos ? std::string_view::npos : end - position));
    }
    return roots;
}

}  // namespace fwpak::drive::windows
