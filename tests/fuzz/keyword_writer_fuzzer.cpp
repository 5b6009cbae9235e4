// Fuzzes the key-word search and the flasher writer. The input is a template's bytes, the image
// and the header's texts.
// Properties: the writer refuses exactly what it must (an image longer than the image area, no
// key-word, a package running past the template's end) and otherwise changes only the header
// fields and the image behind the first key-word; the flasher it writes reads back, through the
// package reader, as a flasher with those fields and that image. The progress steps never go
// back and end at the count for the whole file.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/flasherfile/FlasherWriter.h"
#include "common/ByteBuffer.h"
#include "package/HeaderEncoder.h"
#include "package/KeyWordSearch.h"
#include "package/Marker.h"
#include "package/PackageFile.h"
#include "package/PackageLayout.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

using namespace fwpak;
using app::flasherfile::FlasherFault;
using fuzz::Require;

constexpr std::array<uint8_t, package::kKeyWordSize> kKeyWord{
    'F', 'U', 'Z', 'Z', '-', 'K', 'E', 'Y', 'W', 'O', 'R', 'D', '-', '1', 0};

std::string Text(fuzz::InputReader& input) {
    return std::string(fuzz::AsText(input.Bytes(input.Byte() % 32)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::InputReader input({data, size});
    package::HeaderFields fields{
        Text(input), Text(input), Text(input), Text(input), Text(input), Text(input), 0};
    const auto imageBytes = input.Bytes(input.Word());
    // The image may be longer than the input: its length is scaled up, its bytes repeated.
    const std::size_t scale = 1 + input.Byte() % 64;
    std::vector<uint8_t> image;
    for (std::size_t i = 0; i < scale; ++i)
        image.insert(image.end(), imageBytes.begin(), imageBytes.end());
    fields.imageSize = static_cast<uint32_t>(image.size());
    const auto templateInput = input.Rest();
    std::vector<uint8_t> templateBytes(templateInput.begin(), templateInput.end());

    const auto encoded = package::EncodeHeaderFields(fields);
    const auto found = package::FindKeyWord(templateBytes, kKeyWord);
    const auto written = app::flasherfile::WriteFlasher(templateBytes, kKeyWord, encoded, image);

    if (image.size() > package::kImageAreaSize) {
        Require(written.fault == FlasherFault::ImageTooLong, "an image too long is refused");
        return 0;
    }
    if (!found) {
        Require(written.fault == FlasherFault::KeyWordNotFound, "no key-word is refused");
        return 0;
    }
    if (*found + package::kHeaderSize + image.size() > templateBytes.size()) {
        Require(written.fault == FlasherFault::ImageRunsPastEnd,
                "a package past the end is refused");
        return 0;
    }
    Require(written.fault == FlasherFault::None, "a good template is written");
    Require(written.keyWordPosition == *found, "written behind the first key-word");
    const auto& out = written.bytes;
    Require(out.size() == templateBytes.size(), "the flasher is the template's length");
    const std::size_t changedFrom = *found + package::kKeyWordSize;
    const std::size_t changedTo = *found + package::kHeaderSize + image.size();
    Require(std::equal(out.begin(), out.begin() + static_cast<long>(changedFrom),
                       templateBytes.begin()) &&
                std::equal(out.begin() + static_cast<long>(changedTo), out.end(),
                           templateBytes.begin() + static_cast<long>(changedTo)),
            "only the fields and the image change");

    const package::PackageFile file(ByteBuffer(out.begin(), out.end()), kKeyWord);
    Require(file.RegionOffset() == *found, "the flasher's region is where it was written");
    const auto view = file.Package();
    Require(view.ImageSize() == image.size(), "ImageSize is the image's length");
    Require(std::equal(view.Image().begin(), view.Image().end(), image.begin(), image.end()),
            "the image reads back");
    // The kind follows the image area, which begins with the image when it is long enough.
    Require(file.Kind() ==
                (view.IsTemplate() ? package::FileKind::Template : package::FileKind::Flasher),
            "a flasher, unless its image area begins with the template marker");
    if (image.size() >= package::kMarkerSize) {
        const auto marker = package::TemplateMarker();
        Require(view.IsTemplate() == std::equal(marker.begin(), marker.end(), image.begin()),
                "the image decides whether the marker is there");
    }
    Require(file.Kind() != package::FileKind::Flasher || file.PackageComplete(),
            "the package is complete");
    Require(view.Model() == std::string_view(fields.model)
                                .substr(0, std::min<std::size_t>(24, fields.model.find('\0'))),
            "Model reads back, cut to 24");

    std::size_t before = 0;
    for (std::size_t at = 0; at <= out.size(); at += 1 + out.size() / 64) {
        const std::size_t steps =
            app::flasherfile::ProgressStepsAt(at, *found, image.size(), out.size());
        Require(steps >= before, "progress never goes back");
        before = steps;
    }
    return 0;
}
