// Fuzzes the package region reader and the file kind detection. The input is a file's bytes.
// Properties: the region is found at the key-word's first occurrence, the same by the whole-file
// search and by the windowed scan whatever the window; the kind follows from the region alone
// (no key-word: an image; the image area begins with the template marker: a template); every
// field and the image are read inside the bytes held, a text field never beyond its 25 bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/ByteBuffer.h"
#include "package/KeyWordSearch.h"
#include "package/Marker.h"
#include "package/PackageFile.h"
#include "package/PackageLayout.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

using namespace fwpak;
using fuzz::Require;

// A key-word of the fuzz build's own (14 characters and a NUL), in the seeds as well.
constexpr std::array<uint8_t, package::kKeyWordSize> kKeyWord{
    'F', 'U', 'Z', 'Z', '-', 'K', 'E', 'Y', 'W', 'O', 'R', 'D', '-', '1', 0};

bool Inside(std::span<const uint8_t> part, std::span<const uint8_t> whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const std::optional<std::size_t> found = package::FindKeyWord(bytes, kKeyWord);

    // The windowed scan finds the same place, a key-word across two windows included.
    for (const std::size_t windowSize : {std::size_t{30}, std::size_t{31}, std::size_t{4096}}) {
        std::vector<uint8_t> window(windowSize);
        const auto read = [&](uint64_t offset,
                              std::span<uint8_t> into) -> std::optional<std::size_t> {
            if (offset >= size) return 0;
            const std::size_t count = std::min<std::size_t>(into.size(), size - offset);
            std::copy_n(data + offset, count, into.begin());
            return count;
        };
        const package::FileScan scan = package::ScanForKeyWord(read, kKeyWord, window);
        Require(!scan.readFailed, "a scan without read errors");
        Require(
            scan.position.has_value() == found.has_value() && (!found || *scan.position == *found),
            "the windowed scan finds the first occurrence");
    }

    ByteBuffer held(bytes.begin(), bytes.end());
    const package::PackageFile file(std::move(held), kKeyWord);
    if (!found) {
        Require(file.Kind() == package::FileKind::Image, "no key-word: an image");
        Require(file.Image().size() == size, "an image is the whole file");
        return 0;
    }
    Require(file.Kind() != package::FileKind::Image, "a key-word: a program");
    Require(file.RegionOffset() == *found, "the region starts at the key-word");
    const package::PackageView view = file.Package();
    Require(view.Bytes().size() == size - *found, "the region runs to the end of the file");
    Require(std::equal(kKeyWord.begin(), kKeyWord.end(), view.Bytes().begin()),
            "the region begins with the key-word");
    Require(file.Kind() ==
                (view.IsTemplate() ? package::FileKind::Template : package::FileKind::Flasher),
            "a template is told by its marker");
    for (const auto field :
         {view.Model(), view.Inquiry(), view.FwRange(), view.Vendor(), view.Note()}) {
        Require(field.size() <= package::kTextFieldWidth, "a text field ends within its 25 bytes");
        Require(field.find('\0') == std::string_view::npos, "a text field ends at its NUL");
    }
    Require(Inside(view.ImageArea(), view.Bytes()) && Inside(view.Image(), view.Bytes()),
            "the image is read in place");
    Require(view.Image().size() <= view.ImageSize(), "the image is at most ImageSize long");
    if (file.PackageComplete()) {
        Require(view.Image().size() == view.ImageSize(), "a complete package holds its image");
        Require(package::kHeaderSize + view.ImageSize() <= view.Bytes().size(),
                "a complete package lies inside the file");
    }
    return 0;
}
