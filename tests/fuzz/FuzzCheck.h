// What every fuzz target shares: a property that fails stops the run at once (libFuzzer keeps
// the input), and a reader that cuts the fuzzer's bytes into the parts a target needs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace fwpak::fuzz {

// A property of the code under test: on failure the reason is printed and the run aborts.
inline void Require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

// Takes the input apart front to back; past its end every read is empty or zero.
class InputReader {
  public:
    explicit InputReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint8_t Byte() {
        if (bytes_.empty()) return 0;
        const uint8_t b = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return b;
    }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    std::span<const uint8_t> Bytes(std::size_t count) {
        count = std::min(count, bytes_.size());
        const auto part = bytes_.first(count);
        bytes_ = bytes_.subspan(count);
        return part;
    }
    std::span<const uint8_t> Rest() { return Bytes(bytes_.size()); }
    std::size_t Left() const { return bytes_.size(); }

  private:
    std::span<const uint8_t> bytes_;
};

inline std::string_view AsText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace fwpak::fuzz
