// The package region of this program. It is one object in initialised, writable data (.data),
// so the bytes at its key-word position stand verbatim in the executable file, where the
// builder finds them; being writable and defined in its own translation unit, its contents are
// never folded into the code that reads them, so a flasher patched on disk reads its own bytes.
#include <cstdint>

#include "package/EmbeddedRegion.h"
#include "package/Marker.h"
#include "package/PackageLayout.h"
#include "package_keyword.h"

namespace fwpak::package {

struct RegionStorage {
    char keyWord[kKeyWordSize];
    uint8_t fields[kFieldsSize];
    uint8_t imageArea[kImageAreaSize];
};
static_assert(sizeof(RegionStorage) == kRegionSize, "the region has no padding");

// A template build: the image area begins with the template marker. External linkage keeps
// the optimiser from treating the never-written object as constant.
extern RegionStorage gPackageRegion;
__attribute__((used))
RegionStorage gPackageRegion = {FWPAK_KEYWORD_TEXT, {}, FWPAK_TEMPLATE_MARKER};

std::span<const uint8_t> EmbeddedRegion() {
    return {reinterpret_cast<const uint8_t*>(&gPackageRegion), sizeof gPackageRegion};
}

}  // namespace fwpak::package
