// Reads the fields of a package region in place. The region may be the program's own embedded
// region or one found in a file; it may be shorter than a full region (then the parts behind
// its end read as absent), and it may start at any address.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "package/PackageLayout.h"

namespace fwpak::package {

class PackageView {
  public:
    PackageView() = default;
    explicit PackageView(std::span<const uint8_t> region) : region_(region) {}

    std::span<const uint8_t> Bytes() const { return region_; }
    bool HasHeader() const { return region_.size() >= kHeaderSize; }

    std::span<const uint8_t> KeyWord() const { return Window(0, kKeyWordSize); }

    // A 25-byte text field, whole (the text and whatever follows its NUL).
    std::string_view Field(std::size_t offset, std::size_t width = kTextFieldWidth) const;

    // Text fields up to their NUL (never beyond their 25 bytes).
    std::string_view Model() const;
    std::string_view Inquiry() const;
    std::string_view FwRange() const;
    std::string_view Vendor() const;
    std::string_view Note() const;
    // The five Version bytes, unterminated.
    std::string_view Version() const { return Field(kVersionOffset, kVersionWidth); }

    // Read byte by byte, least significant first.
    uint32_t ImageSize() const;

    // The image area as far as the region reaches.
    std::span<const uint8_t> ImageArea() const;
    // The first ImageSize bytes of the image area (fewer when the region ends sooner).
    std::span<const uint8_t> Image() const;

    // The image area begins with the template marker.
    bool IsTemplate() const;
    // '-' at index 0 and index 5 of FW-Range.
    bool AcceptsAnyRevision() const;
    // '-' at index 0 and index 1 of Inquiry.
    bool AcceptsAnyDrive() const;
    // The first nine bytes of Note are "FLASH-ALL".
    bool NoteSaysFlashAll() const;

  private:
    std::span<const uint8_t> Window(std::size_t offset, std::size_t width) const;
    char CharAt(std::size_t offset) const;

    std::span<const uint8_t> region_;
};

}  // namespace fwpak::package
