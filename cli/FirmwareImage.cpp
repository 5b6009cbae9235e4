/*
 * Compares a byte count with the image area's size and words the mismatch, without opening the
 * file.
 */
#include "cli/FirmwareImage.h"

#include "package/PackageLayout.h"

namespace fwpak::cli {

std::string NotAFirmwareImage(uint64_t fileSize) {
    if (fileSize == package::kImageAreaSize) return {};
    const std::string area = "a firmware image fills the image area (" +
                             std::to_string(package::kImageAreaSize) + " bytes)";
    // Zero gets its own wording in place of "0 bytes".
    if (fileSize == 0) return "the file is empty; " + area;
    return std::to_string(fileSize) + " bytes, no package region of this build in it; " + area;
}

}  // namespace fwpak::cli
