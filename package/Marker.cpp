// The marker constant, kept in the program's data, and the template marker read from it.
#include "package/Marker.h"

#include "package/PackageLayout.h"

namespace fwpak::package {

static_assert(sizeof FWPAK_TEMPLATE_MARKER - 1 == kMarkerSize);

const char kMarkerConstant[13] = "VELMORAQ" FWPAK_TEMPLATE_MARKER;

std::string_view TemplateMarker() {
    return std::string_view(kMarkerConstant + 8, 4);
}

}  // namespace fwpak::package
