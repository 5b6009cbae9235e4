// The PE checksum of a file whose bytes are not all held at once: pieces are added where they
// stand in the file, in any order, each byte once, and the checksum is taken at the end. The
// builder sums a flasher this way while the template is copied by the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace fwpak::integrity {

class PeChecksumSum {
  public:
    // `checksumOffset`: the 4-byte checksum field, which the sum skips.
    explicit PeChecksumSum(uint64_t checksumOffset) { Skip(checksumOffset, 4); }

    // Bytes the sum leaves out besides the checksum field (those that end up zero).
    void Skip(uint64_t offset, uint64_t length) { skipped_.emplace_back(offset, offset + length); }

    // The bytes that stand at `offset` of the file.
    void Add(uint64_t offset, std::span<const uint8_t> bytes);

    // The checksum of a file of `fileLength` bytes whose every byte was added (or is zero).
    uint32_t Checksum(uint64_t fileLength) const;

  private:
    uint64_t sum_ = 0;  // 16-bit words summed, folded only at the end
    std::vector<std::pair<uint64_t, uint64_t>> skipped_;
};

}  // namespace fwpak::integrity
