// The marker constant whose last four characters mark a template build's image area.
#pragma once

#include <span>
#include <string_view>

// The template marker, the one place the program spells it: a string literal, so that the
// marker constant and a template build's image area are both initialised from it and no
// compile-time constant (which the debug information would record) repeats the marker
// constant's text in the executable file.
#define FWPAK_TEMPLATE_MARKER "PRUX"

namespace fwpak::package {

// "VELMORAQPRUX" with its NUL, kept in data outside the package region.
extern const char kMarkerConstant[13];

// The template marker: the last four characters of the marker constant.
std::string_view TemplateMarker();

}  // namespace fwpak::package
