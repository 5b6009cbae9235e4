// Reads the fixed-size little-endian fields of a frame's payload front to back. A read past the
// end yields zeros and marks the payload short; callers check Short() or Whole() once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fwpak::drive::helper {

class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint8_t Byte() { return Take(1).empty() ? 0 : taken_.front(); }
    uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
    uint32_t U32() { return Little(4); }
    std::span<const uint8_t> Take(std::size_t count) {
        if (count > bytes_.size() - position_) {
            shortRead_ = true;
            taken_ = {};
            return taken_;
        }
        taken_ = bytes_.subspan(position_, count);
        position_ += count;
        return taken_;
    }
    std::span<const uint8_t> Rest() { return Take(bytes_.size() - position_); }
    bool Short() const { return shortRead_; }
    bool Whole() const { return !shortRead_ && position_ == bytes_.size(); }

  private:
    uint32_t Little(std::size_t count) {
        uint32_t value = 0;
        const auto field = Take(count);
        for (std::size_t i = field.size(); i > 0; --i) value = (value << 8) | field[i - 1];
        return value;
    }

    std::span<const uint8_t> bytes_;
    std::span<const uint8_t> taken_;
    std::size_t position_ = 0;
    bool shortRead_ = false;
};

}  // namespace fwpak::drive::helper
