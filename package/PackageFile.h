// A file as fwpak-cli sees it: a template (a program whose package region holds the template
// marker), a flasher (a program whose region holds a package), or a raw firmware image (no
// region: the key-word occurs nowhere in it). The region is found by this build's key-word,
// as the builder finds it. The file is held whole, or only its package region.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "common/ByteBuffer.h"
#include "package/PackageView.h"

namespace fwpak::package {

enum class FileKind { Template, Flasher, Image };

const char* FileKindName(FileKind kind);  // "template", "flasher", "image"

class PackageFile {
  public:
    // A file held whole.
    PackageFile(ByteBuffer bytes, std::span<const uint8_t> keyWord);
    // A file of `fileSize` bytes of which only the bytes from its key-word at `regionOffset` on
    // are held (as far as the reader needed them).
    static PackageFile FromRegion(ByteBuffer region, uint64_t regionOffset, uint64_t fileSize);
    // A file without a key-word whose bytes are not held.
    static PackageFile WithoutRegion(uint64_t fileSize);

    PackageFile(PackageFile&&) noexcept = default;
    PackageFile& operator=(PackageFile&&) noexcept = default;

    FileKind Kind() const { return kind_; }
    uint64_t RegionOffset() const { return regionOffset_; }
    uint64_t FileSize() const { return fileSize_; }

    // The package region in place, from the key-word to the end of what is held (template and
    // flasher only). It lives as long as this object.
    PackageView Package() const;

    // A flasher whose header and whole image lie inside the file.
    bool PackageComplete() const;

    // The firmware image: the package's image for a flasher (as far as held), the whole file
    // for an image held whole.
    std::span<const uint8_t> Image() const;

  private:
    PackageFile() = default;
    void DecideKind();

    ByteBuffer bytes_;
    bool regionOnly_ = false;  // bytes_ starts at the key-word
    FileKind kind_ = FileKind::Image;
    uint64_t regionOffset_ = 0;
    uint64_t fileSize_ = 0;
};

}  // namespace fwpak::package
