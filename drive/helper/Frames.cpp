/*
 * Turns requests and replies into payload bytes, and reply bytes back into a Reply. The encoders
 * start a Writer with the type byte and append the fields in a fixed order, integers lowest byte
 * first. ParseReply reads the same order back through a ByteReader, so a change to a reply's
 * layout must be made on both sides. Data of open length goes last and runs to the payload's end;
 * drive paths, which repeat, carry their own length byte.
 */
#include "drive/helper/Frames.h"

#include <algorithm>

#include "drive/helper/ByteReader.h"

namespace fwpak::drive::helper {

namespace {

// Builds one payload. The constructor demands the type, so no payload can lack it, and the
// appending calls return the writer so that fields can be chained in wire order.
class Writer {
  public:
    explicit Writer(uint8_t type) { bytes_.push_back(type); }
    Writer& Byte(uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    Writer& U16(uint16_t value) { return Little(value, 2); }
    Writer& U32(uint32_t value) { return Little(value, 4); }
    Writer& Bytes(std::span<const uint8_t> bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Writer& Text(std::string_view text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    // Moves the bytes out, so the writer must not be used for another payload afterwards.
    std::vector<uint8_t> Done() { return std::move(bytes_); }

  private:
    Writer& Little(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    std::vector<uint8_t> bytes_;
};

uint8_t TypeByte(ReplyType type) {
    return static_cast<uint8_t>(type);
}

std::optional<Reply> ParseDrives(ByteReader& reader, Reply reply) {
    const uint8_t count = reader.Byte();
    // The Short() test ends the loop early when the count promises too much: with a count of 200
    // and only two entries present, it stops after the third, incomplete one.
    for (uint8_t i = 0; i < count && !reader.Short(); ++i) {
        DriveEntry entry;
        entry.address.letter = static_cast<char>(reader.Byte());
        entry.address.haId = reader.Byte();
        entry.address.target = reader.Byte();
        entry.address.lun = reader.Byte();
        // The inner Byte() reads the path's length. At the payload's end it gives 0, so the path
        // is empty and the reader stays marked short.
        const auto path = reader.Take(reader.Byte());
        entry.path.assign(path.begin(), path.end());
        reply.drives.push_back(std::move(entry));
    }
    // Also rejects bytes left over after the last entry.
    if (!reader.Whole()) return std::nullopt;
    return reply;
}

}  // namespace

std::vector<uint8_t> EncodeRequest(const Request& request) {
    Writer writer(static_cast<uint8_t>(request.type));
    switch (request.type) {
        case RequestType::Scan:
            break;
        case RequestType::Open:
        case RequestType::OpenExclusive:
            writer.Text(request.path);
            break;
        case RequestType::Execute:
            writer.U32(request.handle)
                .Bytes(request.cdb)
                .Byte(static_cast<uint8_t>(request.direction))
                .U32(request.length)
                .U16(request.timeoutSeconds);
            // The length above is sent for either direction; for data-in it is the amount asked
            // for, and no bytes follow.
            if (request.direction == DataDirection::Out) writer.Bytes(request.dataOut);
            break;
        case RequestType::Close:
            writer.U32(request.handle);
            break;
    }
    return writer.Done();
}

std::vector<uint8_t> EncodeReady(bool mayWrite, bool simulated) {
    const uint8_t flags =
        static_cast<uint8_t>((mayWrite ? kReadyMayWrite : 0) | (simulated ? kReadySimulated : 0));
    return Writer(TypeByte(ReplyType::Ready)).Byte(kProtocolVersion).Byte(flags).Done();
}

std::vector<uint8_t> EncodeDrives(std::span<const DriveEntry> drives) {
    Writer writer(TypeByte(ReplyType::Drives));
    // The count has to fit one byte: without the limit, 300 drives would be announced as 44.
    const std::size_t count = std::min<std::size_t>(drives.size(), 255);
    writer.Byte(static_cast<uint8_t>(count));
    for (const auto& drive : drives.first(count)) {
        // Cut to what the length byte can express, so that it agrees with the bytes that follow.
        const std::string_view path =
            std::string_view(drive.path).substr(0, std::min<std::size_t>(drive.path.size(), 255));
        writer.Byte(static_cast<uint8_t>(drive.address.letter))
            .Byte(drive.address.haId)
            .Byte(drive.address.target)
            .Byte(drive.address.lun)
            .Byte(static_cast<uint8_t>(path.size()))
            .Text(path);
    }
    return writer.Done();
}

std::vector<uint8_t> EncodeOpened(uint32_t handle, uint32_t errorCode) {
    return Writer(TypeByte(ReplyType::Opened)).U32(handle).U32(errorCode).Done();
}

std::vector<uint8_t> EncodeExecuted(const CommandOutcome& outcome,
                                    std::span<const uint8_t> dataIn) {
    return Writer(TypeByte(ReplyType::Executed))
        .Byte(outcome.delivered ? 1 : 0)
        .Byte(outcome.status)
        .Byte(outcome.senseKeyByte)
        .Byte(outcome.asc)
        .Byte(outcome.ascq)
        .U32(outcome.errorCode)
        .Bytes(dataIn)
        .Done();
}

std::vector<uint8_t> EncodeClosed() {
    return Writer(TypeByte(ReplyType::Closed)).Done();
}

std::vector<uint8_t> EncodeRefused(Refusal refusal, std::string_view text) {
    return Writer(TypeByte(ReplyType::Refused))
        .Byte(static_cast<uint8_t>(refusal))
        .Text(text)
        .Done();
}

std::optional<Reply> ParseReply(std::span<const uint8_t> payload) {
    if (payload.empty()) return std::nullopt;
    ByteReader reader(payload);
    Reply reply;
    // The cast accepts any byte; values that are no reply type end in the default case.
    reply.type = static_cast<ReplyType>(reader.Byte());
    switch (reply.type) {
        case ReplyType::Ready:
            reply.version = reader.Byte();
            {
                const uint8_t flags = reader.Byte();
                reply.mayWrite = (flags & kReadyMayWrite) != 0;
                reply.simulated = (flags & kReadySimulated) != 0;
            }
            break;
        case ReplyType::Drives:
            return ParseDrives(reader, std::move(reply));
        case ReplyType::Opened:
            reply.handle = reader.U32();
            reply.errorCode = reader.U32();
            break;
        case ReplyType::Executed:
            // Only 1 counts as delivered; any other value reads as not delivered.
            reply.outcome.delivered = reader.Byte() == 1;
            reply.outcome.status = reader.Byte();
            reply.outcome.senseKeyByte = reader.Byte();
            reply.outcome.asc = reader.Byte();
            reply.outcome.ascq = reader.Byte();
            reply.outcome.errorCode = reader.U32();
            // The fields before this take 10 bytes with the type, so an 18-byte payload leaves 8
            // bytes of data and a 10-byte one leaves none, which is still whole.
            reply.dataIn = reader.Rest();
            break;
        case ReplyType::Closed:
            break;
        case ReplyType::Refused: {
            reply.refusal = static_cast<Refusal>(reader.Byte());
            const auto text = reader.Rest();
            reply.text.assign(text.begin(), text.end());
            break;
        }
        default:
            return std::nullopt;
    }
    // One check covers all the reads above: missing fields were read as zeros and marked the
    // reader short, and surplus bytes keep it from being whole.
    if (!reader.Whole()) return std::nullopt;
    return reply;
}

}  // namespace fwpak::drive::helper
