// Fuzzes the drive helper's request parser, the boundary of the privileged helper: the input is
// a stream of frames as the helper reads it. Every accepted request must encode back to exactly
// its payload and keep within the protocol's limits; anything else must carry a refusal.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "drive/helper/Frames.h"
#include "drive/helper/RequestParser.h"

namespace {

using namespace fwpak::drive::helper;

void Require(bool holds) {
    if (!holds) std::abort();
}

void Check(std::span<const uint8_t> payload) {
    const ParsedRequest parsed = ParseRequest(payload);
    if (parsed.refusal != Refusal::None) return;
    const Request& request = parsed.request;
    const auto encoded = EncodeRequest(request);
    Require(std::equal(encoded.begin(), encoded.end(), payload.begin(), payload.end()));
    switch (request.type) {
        case RequestType::Open:
        case RequestType::OpenExclusive:
            Require(!request.path.empty() && request.path.size() <= kMaxPathLength);
            Require(request.path.find('\0') == std::string::npos);
            break;
        case RequestType::Execute:
            Require(request.length <= kMaxTransferLength);
            Require(request.dataOut.size() ==
                    (request.direction == fwpak::drive::DataDirection::Out ? request.length : 0));
            break;
        case RequestType::Scan:
        case RequestType::Close:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::span<const uint8_t> stream(data, size);
    while (stream.size() >= kFrameLengthSize) {
        const auto length = ParseFrameLength(stream.first<kFrameLengthSize>());
        if (!length) break;
        stream = stream.subspan(kFrameLengthSize);
        if (*length > stream.size()) break;
        Check(stream.first(*length));
        stream = stream.subspan(*length);
    }
    return 0;
}
