/*
 * Reads the header fields and the image area by their offsets and stops at the region's end.
 * Window and CharAt hold the bounds checks the field readers build on, so a short region yields
 * empty or shortened text and zero bytes. The returned spans and texts point into the region and
 * are valid only while its bytes are.
 */
#include "package/PackageView.h"

#include <algorithm>
#include <cstring>

#include "common/TextFormat.h"
#include "package/Marker.h"

namespace fwpak::package {

std::span<const uint8_t> PackageView::Window(std::size_t offset, std::size_t width) const {
    // Has to come first: with an offset past the end, the subtraction below would wrap around.
    if (offset >= region_.size()) return {};
    return region_.subspan(offset, std::min(width, region_.size() - offset));
}

char PackageView::CharAt(std::size_t offset) const {
    return offset < region_.size() ? static_cast<char>(region_[offset]) : '\0';
}

std::string_view PackageView::Field(std::size_t offset, std::size_t width) const {
    const auto bytes = Window(offset, width);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string_view PackageView::Model() const {
    return text::UpToNul(Field(kModelOffset));
}
std::string_view PackageView::Inquiry() const {
    return text::UpToNul(Field(kInquiryOffset));
}
std::string_view PackageView::FwRange() const {
    return text::UpToNul(Field(kFwRangeOffset));
}
std::string_view PackageView::Vendor() const {
    return text::UpToNul(Field(kVendorOffset));
}
std::string_view PackageView::Note() const {
    return text::UpToNul(Field(kNoteOffset));
}

uint32_t PackageView::ImageSize() const {
    uint32_t size = 0;
    for (std::size_t i = 4; i-- > 0;) {
        // i runs from 3 down to 0, so the bytes 00 02 00 00 give 512. The cast stops bytes from
        // 0x80 up being sign-extended where char is signed.
        size = (size << 8) | static_cast<uint8_t>(CharAt(kImageSizeOffset + i));
    }
    return size;
}

std::span<const uint8_t> PackageView::ImageArea() const {
    return Window(kHeaderSize, region_.size());
}

std::span<const uint8_t> PackageView::Image() const {
    const auto area = ImageArea();
    return area.first(std::min<std::size_t>(ImageSize(), area.size()));
}

bool PackageView::IsTemplate() const {
    const auto area = ImageArea();
    const auto marker = TemplateMarker();
    return area.size() >= marker.size() &&
           std::memcmp(area.data(), marker.data(), marker.size()) == 0;
}

bool PackageView::AcceptsAnyRevision() const {
    return CharAt(kFwRangeOffset) == '-' && CharAt(kFwRangeOffset + 5) == '-';
}

bool PackageView::AcceptsAnyDrive() const {
    return CharAt(kInquiryOffset) == '-' && CharAt(kInquiryOffset + 1) == '-';
}

// Upper case is required, and text after the nine bytes is ignored.
bool PackageView::NoteSaysFlashAll() const {
    static constexpr std::string_view kFlashAll = "FLASH-ALL";
    return Field(kNoteOffset).substr(0, kFlashAll.size()) == kFlashAll;
}

}  // namespace fwpak::package
