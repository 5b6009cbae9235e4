/*
 * Turns the bytes of one frame into a checked request or a reason to refuse it. The length prefix
 * is decoded on its own, and the payload's first byte then selects how the rest is read. Fields
 * are read in wire order through one ByteReader and judged before the request is handed on.
 */
#include "drive/helper/RequestParser.h"

#include <algorithm>

#include "drive/helper/ByteReader.h"

namespace fwpak::drive::helper {

namespace {

ParsedRequest Refuse(Refusal why) {
    return {why, Request()};
}

ParsedRequest ParseOpen(ByteReader& reader, RequestType type) {
    Request request = RequestOf(type);
    // The path has no length field of its own: it is whatever follows the type byte. 255 bytes
    // pass, 256 do not.
    const auto path = reader.Rest();
    if (path.empty() || path.size() > kMaxPathLength) return Refuse(Refusal::Malformed);
    // A system call would stop at a zero byte and see a shorter path than the string holds.
    if (std::find(path.begin(), path.end(), 0) != path.end()) return Refuse(Refusal::Malformed);
    request.path.assign(path.begin(), path.end());
    return {Refusal::None, std::move(request)};
}

ParsedRequest ParseExecute(ByteReader& reader) {
    Request request = RequestOf(RequestType::Execute);
    request.handle = reader.U32();
    const auto cdb = reader.Take(request.cdb.size());
    std::copy(cdb.begin(), cdb.end(), request.cdb.begin());
    const uint8_t direction = reader.Byte();
    request.length = reader.U32();
    request.timeoutSeconds = reader.U16();
    // Comes before the range checks, so that a request cut short is not judged by fields that
    // never arrived.
    if (reader.Short()) return Refuse(Refusal::Malformed);
    if (direction > static_cast<uint8_t>(DataDirection::Out)) return Refuse(Refusal::Malformed);
    // Tested before the data is taken, so an oversized request gets this reason even when its data
    // is missing.
    if (request.length > kMaxTransferLength) return Refuse(Refusal::LengthOverCap);
    request.direction = static_cast<DataDirection>(direction);
    if (request.direction == DataDirection::Out) request.dataOut = reader.Take(request.length);
    if (!reader.Whole()) return Refuse(Refusal::Malformed);
    return {Refusal::None, std::move(request)};
}

}  // namespace

std::optional<uint32_t> ParseFrameLength(std::span<const uint8_t, kFrameLengthSize> prefix) {
    // The bytes 00 40 00 00 give 16384. The casts keep the shift by 24 out of signed arithmetic,
    // where a high last byte would not fit.
    const uint32_t length =
        static_cast<uint32_t>(prefix[0]) | static_cast<uint32_t>(prefix[1]) << 8 |
        static_cast<uint32_t>(prefix[2]) << 16 | static_cast<uint32_t>(prefix[3]) << 24;
    if (length > kMaxPayloadLength) return std::nullopt;
    return length;
}

ParsedRequest ParseRequest(std::span<const uint8_t> payload) {
    ByteReader reader(payload);
    const uint8_t type = reader.Byte();
    if (payload.empty()) return Refuse(Refusal::Malformed);
    switch (static_cast<RequestType>(type)) {
        case RequestType::Scan:
            if (!reader.Whole()) return Refuse(Refusal::Malformed);
            return {Refusal::None, RequestOf(RequestType::Scan)};
        case RequestType::Open:
        case RequestType::OpenExclusive:
            return ParseOpen(reader, static_cast<RequestType>(type));
        case RequestType::Execute:
            return ParseExecute(reader);
        case RequestType::Close: {
            Request request = RequestOf(RequestType::Close);
            request.handle = reader.U32();
            if (!reader.Whole()) return Refuse(Refusal::Malformed);
            return {Refusal::None, std::move(request)};
        }
    }
    // Type bytes outside the enumeration match no case and end here.
    return Refuse(Refusal::Malformed);
}

}  // namespace fwpak::drive::helper
