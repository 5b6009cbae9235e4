/*
 * Sorts a file into template, flasher or raw image and gives views of its parts in place. The
 * constructor searches the held bytes for the key-word, while FromRegion takes the region's
 * position from its caller. Both then let DecideKind look at the image area; without a key-word
 * the kind stays at its default, Image.
 */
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

// fileSize_ is measured on the member because the parameter has already been moved from, which
// needs bytes_ to stay declared before fileSize_.
PackageFile::PackageFile(ByteBuffer bytes, std::span<const uint8_t> keyWord)
    : bytes_(std::move(bytes)), fileSize_(bytes_.size()) {
    const auto position = FindKeyWord(bytes_, keyWord);
    if (!position) return;
    regionOffset_ = *position;
    DecideKind();
}

PackageFile PackageFile::FromRegion(ByteBuffer region, uint64_t regionOffset, uint64_t fileSize) {
    PackageFile file;
    file.bytes_ = std::move(region);
    file.regionOnly_ = true;
    file.regionOffset_ = regionOffset;
    file.fileSize_ = fileSize;
    file.DecideKind();
    return file;
}

PackageFile PackageFile::WithoutRegion(uint64_t fileSize) {
    PackageFile file;
    file.regionOnly_ = true;
    file.fileSize_ = fileSize;
    return file;
}

void PackageFile::DecideKind() {
    kind_ = FileKind::Flasher;  // for Package() to show the region
    kind_ = Package().IsTemplate() ? FileKind::Template : FileKind::Flasher;
}

PackageView PackageFile::Package() const {
    if (kind_ == FileKind::Image) return {};
    const std::span<const uint8_t> held(bytes_);
    return PackageView(regionOnly_ ? held : held.subspan(static_cast<std::size_t>(regionOffset_)));
}

// Measured against the file's size, not the held bytes, so a partly held region can pass: size
// 1000 and region offset 800 leave room for a 48-byte image.
bool PackageFile::PackageComplete() const {
    const auto view = Package();
    return kind_ == FileKind::Flasher && view.HasHeader() &&
           view.ImageSize() <= fileSize_ - regionOffset_ - kHeaderSize;
}

std::span<const uint8_t> PackageFile::Image() const {
    if (kind_ == FileKind::Image) return regionOnly_ ? std::span<const uint8_t>() : bytes_;
    if (kind_ == FileKind::Flasher) return Package().Image();
    return {};
}

}  // namespace fwpak::package
