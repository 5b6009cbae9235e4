// The marker constant whose last four characters mark a template build's image area.
#pragma once

#include <cstddef>
#include <string_view>

#include "package/PackageLayout.h"

namespace fwpak::package {

// "VELMORAQPRUX" with its NUL, kept in the program's data outside the package region.
inline constexpr char kMarkerConstant[13] = "VELMORAQPRUX";

// Where the template marker begins in the marker constant: its last four characters.
inline constexpr std::size_t kTemplateMarkerStart = sizeof kMarkerConstant - 1 - kMarkerSize;

// The template marker: the last four characters of the marker constant.
std::string_view TemplateMarker();

}  // namespace fwpak::package
