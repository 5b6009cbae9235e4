/*
 * Carries frames over a channel, each a length prefix followed by that many payload bytes.
 */
#include "drive/helper/Channel.h"

#include <array>

#include "drive/helper/RequestParser.h"

namespace fwpak::drive::helper {

FrameRead ReadFrame(Channel& channel, std::vector<uint8_t>& payload) {
    std::array<uint8_t, kFrameLengthSize> prefix{};
    if (!channel.Read(prefix)) return FrameRead::Ended;
    const auto length = ParseFrameLength(prefix);
    if (!length) return FrameRead::TooLong;
    // Memory is sized only after ParseFrameLength has accepted the length; what an earlier call
    // left in the vector is overwritten.
    payload.resize(*length);
    if (!channel.Read(payload)) return FrameRead::Ended;
    return FrameRead::Ok;
}

bool WriteFrame(Channel& channel, std::span<const uint8_t> payload) {
    std::vector<uint8_t> frame;
    frame.reserve(kFrameLengthSize + payload.size());
    const auto length = static_cast<uint32_t>(payload.size());
    for (std::size_t i = 0; i < kFrameLengthSize; ++i) {
        // Lowest byte first: a length of 300 (0x12C) starts with 2C 01.
        frame.push_back(static_cast<uint8_t>(length >> (8 * i)));
    }
    frame.insert(frame.end(), payload.begin(), payload.end());
    return channel.Write(frame);
}

}  // namespace fwpak::drive::helper
