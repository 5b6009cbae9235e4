// Where the fields of a pass-through request block stand, written out by number for each
// architecture: the tests read blocks through these, never through the structure the transport
// fills, so a wrong layout shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace fwpak::test {

struct BlockLayout {
    std::size_t structureSize, dataBuffer, senseInfoOffset, cdb, sense, blockSize;
};

#if defined(__i386__)
inline constexpr BlockLayout kBlock{44, 20, 24, 28, 48, 80};
#else
inline constexpr BlockLayout kBlock{56, 24, 32, 36, 60, 96};
#endif

// Fixed offsets of the fields before the pointer, the same on both architectures.
inline constexpr std::size_t kLengthAt = 0, kScsiStatusAt = 2, kPathIdAt = 3, kTargetIdAt = 4,
                             kLunAt = 5, kCdbLengthAt = 6, kSenseInfoLengthAt = 7, kDataInAt = 8,
                             kTransferLengthAt = 12, kTimeOutAt = 16;

template <typename T>
T ReadAt(std::span<const uint8_t> block, std::size_t offset) {
    T value{};
    std::memcpy(&value, block.data() + offset, sizeof value);
    return value;
}

template <typename T>
void WriteAt(std::span<uint8_t> block, std::size_t offset, T value) {
    std::memcpy(block.data() + offset, &value, sizeof value);
}

}  // namespace fwpak::test
