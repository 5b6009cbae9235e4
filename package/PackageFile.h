// A file as fwpak-cli sees it: a template (a program whose package region holds the template
// marker), a flasher (a program whose region holds a package), or a raw firmware image (no
// region: the key-word occurs nowhere in it). The region is found by this build's key-word,
// as the builder finds it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "package/PackageView.h"

namespace fwpak::package {

enum class FileKind { Template, Flasher, Image };

const char* FileKindName(FileKind kind);  // "template", "flasher", "image"

class PackageFile {
  public:
    PackageFile(std::vector<uint8_t> bytes, std::span<const uint8_t> keyWord);
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;

    FileKind Kind() const { return kind_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::size_t RegionOffset() const { return regionOffset_; }

    // The package region in place, from the key-word to the end of the file (template and
    // flasher only). It lives as long as this object.
    PackageView Package() const;

    // A flasher whose header and whole image lie inside the file.
    bool PackageComplete() const;

    // The firmware image: the package's image for a flasher, the whole file for an image.
    std::span<const uint8_t> Image() const;

  private:
    std::vector<uint8_t> bytes_;
    FileKind kind_ = FileKind::Image;
    std::size_t regionOffset_ = 0;
};

}  // namespace fwpak::package
