#include "package/Marker.h"

namespace fwpak::package {

const char kMarkerConstant[13] = "VELMORAQPRUX";

std::string_view TemplateMarker() {
    return std::string_view(kMarkerConstant + 8, 4);
}

}  // namespace fwpak::package
