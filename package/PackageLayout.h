// Byte layout of the package region: the key-word, the header fields and the image area.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fwpak::package {

inline constexpr std::size_t kKeyWordSize = 15;  // 14 characters and a NUL
inline constexpr std::size_t kTextFieldWidth = 25;

inline constexpr std::size_t kModelOffset = 15;
inline constexpr std::size_t kInquiryOffset = 40;
inline constexpr std::size_t kFwRangeOffset = 65;
inline constexpr std::size_t kVendorOffset = 90;
inline constexpr std::size_t kNoteOffset = 115;
inline constexpr std::size_t kVersionOffset = 140;
inline constexpr std::size_t kVersionWidth = 5;
inline constexpr std::size_t kReservedOffset = 145;
inline constexpr std::size_t kImageSizeOffset = 148;
inline constexpr std::size_t kHeaderSize = 152;
inline constexpr std::size_t kFieldsSize = kHeaderSize - kKeyWordSize;  // 137

inline constexpr std::size_t kImageAreaSize = 524288;
inline constexpr std::size_t kRegionSize = kHeaderSize + kImageAreaSize;

inline constexpr std::size_t kMarkerSize = 4;

}  // namespace fwpak::package
