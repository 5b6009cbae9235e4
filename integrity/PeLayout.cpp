// Reading a PE file's headers far enough to find its checksum and certificate table.
#include "integrity/PeLayout.h"

namespace fwpak::integrity {
namespace {

// Walks a program's headers by fixed offsets: from the pointer at 0x3C to the PE signature, past
// the file header to the optional header, whose magic picks the 32-bit or 64-bit positions.
// ReadPeLayout tests each bound before it reads and returns plain file offsets, which callers then
// use to read or patch fields. The little-endian helpers test nothing themselves, so whoever calls
// them must know that the offset lies inside the bytes.
constexpr size_t kLfanewOffset = 0x3C;
constexpr size_t kFileHeaderSize = 20;
constexpr size_t kSizeOfOptionalHeaderInFileHeader = 16;
constexpr size_t kChecksumInOptionalHeader = 64;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
// Where NumberOfRvaAndSizes and the data directories sit in each optional header kind.
constexpr size_t kRvaCountPe32 = 92, kDirectoriesPe32 = 96;
constexpr size_t kRvaCountPe32Plus = 108, kDirectoriesPe32Plus = 112;
constexpr size_t kDirectoryEntrySize = 8;
constexpr uint32_t kSecurityDirectory = 4;

uint16_t ReadLe16(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

}  // namespace

uint32_t ReadLe32(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

void WriteLe32(std::span<uint8_t> bytes, size_t offset, uint32_t value) {
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::optional<PeLayout> ReadPeLayout(std::span<const uint8_t> file) {
    if (file.size() < kLfanewOffset + 4 || file[0] != 'M' || file[1] != 'Z') return std::nullopt;
    const size_t peHeader = ReadLe32(file, kLfanewOffset);
    const size_t optionalHeader = peHeader + 4 + kFileHeaderSize;
    // The start is compared first so that the subtraction can't wrap. The 26 bytes asked for are
    // the signature, the file header and the magic, which are all read before the next size test.
    if (peHeader > file.size() || file.size() - peHeader < 4 + kFileHeaderSize + 2) {
        return std::nullopt;
    }
    if (file[peHeader] != 'P' || file[peHeader + 1] != 'E' || file[peHeader + 2] != 0 ||
        file[peHeader + 3] != 0) {
        return std::nullopt;
    }
    const size_t optionalSize = ReadLe16(file, peHeader + 4 + kSizeOfOptionalHeaderInFileHeader);
    const uint16_t magic = ReadLe16(file, optionalHeader);
    if (magic != kMagicPe32 && magic != kMagicPe32Plus) return std::nullopt;
    const bool plus = magic == kMagicPe32Plus;
    const size_t rvaCountOffset = plus ? kRvaCountPe32Plus : kRvaCountPe32;
    const size_t directoriesOffset = plus ? kDirectoriesPe32Plus : kDirectoriesPe32;
    // 96 + 4 * 8 = 128 in a 32-bit optional header, 112 + 4 * 8 = 144 in a 64-bit one.
    const size_t securityEntry = directoriesOffset + kSecurityDirectory * kDirectoryEntrySize;
    // The entry must fit both the size the header declares and the bytes really there.
    if (optionalSize < securityEntry + kDirectoryEntrySize ||
        file.size() - optionalHeader < securityEntry + kDirectoryEntrySize) {
        return std::nullopt;
    }
    // Directory 4 is the fifth, so a count of 4 is still too small.
    if (ReadLe32(file, optionalHeader + rvaCountOffset) <= kSecurityDirectory) return std::nullopt;

    PeLayout layout;
    layout.pe32Plus = plus;
    layout.checksumOffset = optionalHeader + kChecksumInOptionalHeader;
    layout.certDirectoryOffset = optionalHeader + securityEntry;
    layout.certTableOffset = ReadLe32(file, layout.certDirectoryOffset);
    layout.certTableSize = ReadLe32(file, layout.certDirectoryOffset + 4);
    return layout;
}

uint32_t PeChecksum(std::span<const uint8_t> file, size_t checksumOffset) {
    uint64_t sum = 0;
    for (size_t i = 0; i < file.size(); i += 2) {
        if (i == checksumOffset || i == checksumOffset + 2) continue;
        const uint32_t word = i + 1 < file.size() ? ReadLe16(file, i) : file[i];
        sum += word;
        // The carry returns to the low end: 0xFFFF + 0x0002 = 0x10001 becomes 0x0002.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint32_t>(sum + file.size());
}

}  // namespace fwpak::integrity
