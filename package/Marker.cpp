#include "package/Marker.h"

namespace fwpak::package {

std::string_view TemplateMarker() {
    return std::string_view(kMarkerConstant + kTemplateMarkerStart, kMarkerSize);
}

}  // namespace fwpak::package
