// A byte buffer whose bytes are left as they are when it grows, for bytes that a read fills at
// once: a file's bytes are never zeroed first and then written a second time.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace fwpak {

template <typename T>
class UninitialisedAllocator : public std::allocator<T> {
  public:
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };

    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

    // resize() without a value: no initialisation.
    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

using ByteBuffer = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

}  // namespace fwpak
