// A simulated drive's memory (its download memory or its flash chip): erased (0xFF) until
// written, and held in pages taken only when written, so a machine of many drives costs
// nothing until a flash, and a flash costs only what it writes. A copy shares the pages it
// copies until either side writes them again: the burn, which copies the download memory to
// the chip, costs no memory of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace fwpak::drive::sim {

class SimMemory {
  public:
    static constexpr std::size_t kPageSize = 4096;
    static constexpr uint8_t kErased = 0xFF;

    // A memory of `size` bytes, a multiple of the page size.
    explicit SimMemory(std::size_t size);

    std::size_t Size() const { return pages_.size() * kPageSize; }
    // Writes `bytes` at `offset`; the range must lie within the memory.
    void Write(std::size_t offset, std::span<const uint8_t> bytes);
    // Copies [offset, offset + into.size()) into `into`; the range must lie within the memory.
    void Read(std::size_t offset, std::span<uint8_t> into) const;
    // The bytes of [offset, offset + length), within the memory.
    std::vector<uint8_t> Bytes(std::size_t offset, std::size_t length) const;
    // Whether the memory holds `bytes` at `offset` (false when they reach beyond its end).
    bool Holds(std::size_t offset, std::span<const uint8_t> bytes) const;
    // Makes this memory hold the first Size() bytes of `source`, sharing its pages.
    void CopyFrom(const SimMemory& source);
    // The pages this memory holds of its own or shares: what it costs.
    std::size_t PagesHeld() const;

  private:
    using Page = std::array<uint8_t, kPageSize>;
    // The page at `index`, made this memory's own and writable.
    Page& WritablePage(std::size_t index, bool wholePageWritten);

    std::vector<std::shared_ptr<Page>> pages_;  // null: erased
};

}  // namespace fwpak::drive::sim
