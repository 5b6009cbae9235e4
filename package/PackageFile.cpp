#include "package/PackageFile.h"

#include <algorithm>
#include <functional>

#include "package/KeyWordSearch.h"
#include "package/PackageLayout.h"

namespace fwpak::package {

const char* FileKindName(FileKind kind) {
    switch (kind) {
        case FileKind::Template:
            return "template";
        case FileKind::Flasher:
            return "flasher";
        case FileKind::Image:
            break;
    }
    return "image";
}

PackageFile::PackageFile(std::vector<uint8_t> bytes, std::span<const uint8_t> keyWord)
    : bytes_(std::move(bytes)) {
    const auto position = FindKeyWord(bytes_, keyWord);
    if (!position) return;
    regionOffset_ = *position;
    const PackageView region(std::span<const uint8_t>(bytes_).subspan(regionOffset_));
    kind_ = region.IsTemplate() ? FileKind::Template : FileKind::Flasher;
}

PackageView PackageFile::Package() const {
    if (kind_ == FileKind::Image) return {};
    return PackageView(std::span<const uint8_t>(bytes_).subspan(regionOffset_));
}

bool PackageFile::PackageComplete() const {
    const auto view = Package();
    return kind_ == FileKind::Flasher && view.HasHeader() &&
           view.Image().size() == view.ImageSize();
}

std::span<const uint8_t> PackageFile::Image() const {
    if (kind_ == FileKind::Image) return bytes_;
    if (kind_ == FileKind::Flasher) return Package().Image();
    return {};
}

}  // namespace fwpak::package
