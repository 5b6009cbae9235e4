// The drive helper's request parser: the boundary between an unprivileged program and a process
// that may rewrite drive firmware. Pure functions over bytes; nothing here touches a device.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "drive/helper/Protocol.h"

namespace fwpak::drive::helper {

// The payload length a frame's 4-byte prefix announces; nullopt when it exceeds
// kMaxPayloadLength (the stream cannot be trusted after that).
std::optional<uint32_t> ParseFrameLength(std::span<const uint8_t, kFrameLengthSize> prefix);

struct ParsedRequest {
    Refusal refusal = Refusal::None;  // None: `request` holds the request
    Request request;
};

// One request from one payload. The request's dataOut views `payload`.
ParsedRequest ParseRequest(std::span<const uint8_t> payload);

}  // namespace fwpak::drive::helper
