// The PE checksum summed piece by piece. The sum of 16-bit words with the carry folded back is
// the same whatever the order of the additions, so each byte is added as the low or the high
// half of its word, by the parity of its place in the file; the carries are folded once, at
// the end (a 64-bit sum holds far more than a program file's words).
#include "integrity/PeChecksumSum.h"

namespace fwpak::integrity {

void PeChecksumSum::Add(uint64_t offset, std::span<const uint8_t> bytes) {
    // Whole words where no skipped byte lies; byte by byte only around the skipped ones.
    uint64_t at = offset;
    const uint64_t end = offset + bytes.size();
    const auto byteAt = [&](uint64_t position) { return bytes[position - offset]; };
    const auto isSkipped = [this](uint64_t position) {
        for (const auto& [from, to] : skipped_) {
            if (position >= from && position < to) return true;
        }
        return false;
    };
    const auto touchesSkipped = [this](uint64_t from, uint64_t to) {
        for (const auto& [skipFrom, skipTo] : skipped_) {
            if (from < skipTo && skipFrom < to) return true;
        }
        return false;
    };
    if (!touchesSkipped(offset, end)) {
        if (at < end && at % 2 == 1) sum_ += static_cast<uint64_t>(byteAt(at++)) << 8;
        for (; at + 1 < end; at += 2) {
            sum_ += static_cast<uint64_t>(byteAt(at)) | static_cast<uint64_t>(byteAt(at + 1)) << 8;
        }
        if (at < end) sum_ += byteAt(at);
        return;
    }
    for (; at < end; ++at) {
        if (isSkipped(at)) continue;
        sum_ += static_cast<uint64_t>(byteAt(at)) << (at % 2 == 1 ? 8 : 0);
    }
}

uint32_t PeChecksumSum::Checksum(uint64_t fileLength) const {
    uint64_t folded = sum_;
    while (folded > 0xFFFF) folded = (folded & 0xFFFF) + (folded >> 16);
    return static_cast<uint32_t>(folded + fileLength);
}

}  // namespace fwpak::integrity
