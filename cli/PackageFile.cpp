/*
 * Sorts a file into template, flasher or image by searching its bytes for the key word, then gives
 * views of the package and the image inside it. The constructor settles the kind and the region's
 * offset, and the other methods rely on both. The views point into bytes_, so they must not be
 * used after the object is gone.
 */
#include "cli/PackageFile.h"

#include <algorithm>
#include <functional>

#include "package/PackageLayout.h"

namespace fwpak::cli {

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

std::optional<std::size_t> FindKeyWord(std::span<const uint8_t> bytes,
                                       std::span<const uint8_t> keyWord) {
    // An empty pattern would match at offset 0 and make any file look like a program with a
    // package.
    if (keyWord.empty()) return std::nullopt;
    const auto found =
        std::search(bytes.begin(), bytes.end(),
                    std::boyer_moore_horspool_searcher(keyWord.begin(), keyWord.end()));
    if (found == bytes.end()) return std::nullopt;
    return static_cast<std::size_t>(found - bytes.begin());
}

PackageFile::PackageFile(std::vector<uint8_t> bytes, std::span<const uint8_t> keyWord)
    : bytes_(std::move(bytes)) {
    const auto position = FindKeyWord(bytes_, keyWord);
    if (!position) return;
    // The region starts at the key word itself, not after it: a match at offset 4096 gives a
    // region from byte 4096 to the end of the file.
    regionOffset_ = *position;
    const package::PackageView region(std::span<const uint8_t>(bytes_).subspan(regionOffset_));
    kind_ = region.IsTemplate() ? FileKind::Template : FileKind::Flasher;
}

package::PackageView PackageFile::Package() const {
    if (kind_ == FileKind::Image) return {};
    return package::PackageView(std::span<const uint8_t>(bytes_).subspan(regionOffset_));
}

bool PackageFile::PackageComplete() const {
    const auto view = Package();
    // The header check comes first; a file cut off inside the image yields fewer bytes than the
    // header's size and so counts as incomplete.
    return kind_ == FileKind::Flasher && view.HasHeader() &&
           view.Image().size() == view.ImageSize();
}

std::span<const uint8_t> PackageFile::Image() const {
    if (kind_ == FileKind::Image) return bytes_;
    if (kind_ == FileKind::Flasher) return Package().Image();
    return {};
}

}  // namespace fwpak::cli
