// The drive's vendor buffer protocol: operation codes, control codes and the layout of the
// WRITE BUFFER / READ BUFFER blocks that the buffer commands and the flash profiles send.
#pragma once

#include <array>
#include <cstdint>

namespace fwpak::app::protocol {

inline constexpr uint8_t kWriteBuffer = 0x3B;
inline constexpr uint8_t kReadBuffer = 0x3C;
inline constexpr uint8_t kVendor = 0xDF;

inline constexpr uint8_t kWriteMode = 0x05;
inline constexpr uint8_t kReadMode = 0x01;
inline constexpr uint8_t kBufferId = 0x01;

// Byte 9 of a buffer block.
inline constexpr uint8_t kControlData = 0x00;
inline constexpr uint8_t kControlProfile = 0x7F;  // a profile, or the switch to the critical state
inline constexpr uint8_t kControlBurn = 0x80;
inline constexpr uint8_t kControlBurnAll = 0xA0;

// Byte 1 of a vendor block.
inline constexpr uint8_t kReadFlashId = 0x11;
inline constexpr uint8_t kWriteE2Byte = 0x0A;

// What the burn command's data-in phase carries (never examined).
inline constexpr uint32_t kBurnReplyLength = 16;
// The identity answer of Read Flash ID.
inline constexpr uint32_t kFlashIdLength = 128;

// Where a critical-method profile lies in the drive's download memory: just past a 512 KB image.
inline constexpr uint32_t kCriticalProfileOffset = 0x80000;

inline bool IsBurn(uint8_t control) {
    return control == kControlBurn || control == kControlBurnAll;
}

// opcode, mode, buffer 1, the offset's and the length's low 24 bits (most significant byte
// first), the control code, 0, 0.
inline std::array<uint8_t, 12> BufferBlock(uint8_t opcode, uint8_t mode, uint32_t offset,
                                           uint32_t length, uint8_t control) {
    return {opcode,
            mode,
            kBufferId,
            static_cast<uint8_t>(offset >> 16),
            static_cast<uint8_t>(offset >> 8),
            static_cast<uint8_t>(offset),
            static_cast<uint8_t>(length >> 16),
            static_cast<uint8_t>(length >> 8),
            static_cast<uint8_t>(length),
            control,
            0x00,
            0x00};
}

}  // namespace fwpak::app::protocol
