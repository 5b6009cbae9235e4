// The marker constant whose last four characters mark a template build's image area.
#pragma once

#include <span>
#include <string_view>

namespace fwpak::package {

// "VELMORAQPRUX" with its NUL, kept in data outside the package region.
extern const char kMarkerConstant[13];

// The template marker: the last four characters of the marker constant.
std::string_view TemplateMarker();

}  // namespace fwpak::package
