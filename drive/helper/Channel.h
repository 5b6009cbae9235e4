// A byte stream between the program and the drive helper (a pair of pipes, a socket, or memory
// in tests), and the length-prefixed frames carried over it.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace fwpak::drive::helper {

class Channel {
  public:
    virtual ~Channel() = default;
    // Fills `bytes` completely; false when the stream ended or failed first.
    virtual bool Read(std::span<uint8_t> bytes) = 0;
    // Writes all of `bytes`; false when the other side is gone.
    virtual bool Write(std::span<const uint8_t> bytes) = 0;
    // Waits at most `limit` for something to read (or the stream's end): false when nothing
    // came in time. A channel that cannot wait says true at once and leaves it to Read.
    virtual bool AwaitData(std::chrono::milliseconds /*limit*/) { return true; }
};

enum class FrameRead {
    Ok,
    Ended,    // the stream ended or failed, possibly inside a frame
    TooLong,  // the prefix announced more than kMaxPayloadLength bytes; nothing more was read
};

// Reads one frame's payload into `payload`.
FrameRead ReadFrame(Channel& channel, std::vector<uint8_t>& payload);

// Writes the prefix and the payload in one piece.
bool WriteFrame(Channel& channel, std::span<const uint8_t> payload);

}  // namespace fwpak::drive::helper
