// The payloads of the drive helper's protocol (Protocol.h) as bytes: requests and replies
// encoded, and the replies parsed on the program's side. Requests are parsed by RequestParser.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drive/Transport.h"
#include "drive/helper/Protocol.h"

namespace fwpak::drive::helper {

struct DriveEntry {
    DeviceAddress address;
    std::string path;
};

std::vector<uint8_t> EncodeRequest(const Request& request);

std::vector<uint8_t> EncodeReady(bool mayWrite, bool simulated);
std::vector<uint8_t> EncodeDrives(std::span<const DriveEntry> drives);
std::vector<uint8_t> EncodeOpened(uint32_t handle, uint32_t errorCode);
std::vector<uint8_t> EncodeExecuted(const CommandOutcome& outcome, std::span<const uint8_t> dataIn);
std::vector<uint8_t> EncodeClosed();
std::vector<uint8_t> EncodeRefused(Refusal refusal, std::string_view text);

struct Reply {
    ReplyType type = ReplyType::Refused;
    uint8_t version = 0;              // Ready
    bool mayWrite = false;            // Ready
    bool simulated = false;           // Ready
    std::vector<DriveEntry> drives;   // Drives
    uint32_t handle = 0;              // Opened
    uint32_t errorCode = 0;           // Opened
    CommandOutcome outcome;           // Executed
    std::span<const uint8_t> dataIn;  // Executed: views the payload
    Refusal refusal = Refusal::None;  // Refused
    std::string text;                 // Refused
};

// Nullopt when the payload is no reply of this protocol.
std::optional<Reply> ParseReply(std::span<const uint8_t> payload);

}  // namespace fwpak::drive::helper
