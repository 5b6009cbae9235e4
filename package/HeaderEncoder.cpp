#include "package/HeaderEncoder.h"

#include <algorithm>
#include <string_view>

#include "common/TextFormat.h"
#include "platform/PathText.h"

namespace fwpak::package {

namespace {

// Writes at most 24 characters of `text`; the rest of the 25-byte field stays zero, so the
// text is always followed by a NUL.
void PutTextField(std::array<uint8_t, kFieldsSize>& out, std::size_t regionOffset,
                  std::string_view text) {
    const auto cut = text::AtMost(text, kTextFieldWidth - 1);
    std::copy(cut.begin(), cut.end(), out.begin() + static_cast<long>(regionOffset - kKeyWordSize));
}

}  // namespace

std::array<uint8_t, kFieldsSize> EncodeHeaderFields(const HeaderFields& fields) {
    std::array<uint8_t, kFieldsSize> out{};
    PutTextField(out, kModelOffset, fields.model);
    PutTextField(out, kInquiryOffset, fields.inquiry);
    PutTextField(out, kFwRangeOffset, fields.fwRange);
    PutTextField(out, kVendorOffset, fields.vendor);
    PutTextField(out, kNoteOffset, fields.note);

    const auto version =
        platform::UpperCaseText(std::string_view(fields.imageFileName).substr(0, kVersionWidth));
    std::copy(version.begin(), version.end(),
              out.begin() + static_cast<long>(kVersionOffset - kKeyWordSize));

    for (std::size_t i = 0; i < 4; ++i) {
        out[kImageSizeOffset - kKeyWordSize + i] =
            static_cast<uint8_t>(fields.imageSize >> (8 * i));
    }
    return out;
}

}  // namespace fwpak::package
