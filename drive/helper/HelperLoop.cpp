/*
 * Runs the helper's side of the conversation: a ready frame first, then one reply for each request
 * before the next is read. ParseRequest makes a request of the payload, Server carries it out on
 * its table of open devices, and CheckCommand rules on a command before it reaches a device. A
 * refusal is an ordinary reply and the loop goes on, except after an overlong frame. False from a
 * Server method means that the reply could not be written, which ends the loop; the devices still
 * open go with the Server.
 */
#include "drive/helper/HelperLoop.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drive/helper/CommandAllowList.h"
#include "drive/helper/Frames.h"
#include "drive/helper/RequestParser.h"

namespace fwpak::drive::helper {

namespace {

std::string RefusalText(Refusal refusal) {
    switch (refusal) {
        case Refusal::Malformed:
            return "not a request of the drive helper's protocol";
        case Refusal::NotAnOpticalDrive:
            return "not an optical drive of this machine";
        case Refusal::LengthOverCap:
            return "more than " + std::to_string(kMaxTransferLength) + " bytes in one command";
        case Refusal::UnknownHandle:
            return "no device is open under that handle";
        case Refusal::TooManyOpen:
            return "too many devices open";
        case Refusal::FrameTooLong:
            return "frame longer than " + std::to_string(kMaxPayloadLength) + " bytes";
        case Refusal::CommandNotAllowed:
            return "a command the flash does not send";
        case Refusal::NotExclusive:
            return "a command that changes the drive, on a drive not opened exclusively";
        case Refusal::None:
            break;
    }
    return {};
}

// Keeps what lasts from one request to the next: the open devices, the next handle number and the
// transfer buffer. The transport, channel and shutdown callback are held by reference and must
// outlive it.
class Server {
  public:
    Server(Transport& transport, Channel& channel, const HoldOffShutdown& holdOffShutdown)
        : transport_(transport), channel_(channel), holdOffShutdown_(holdOffShutdown) {}

    bool Send(std::span<const uint8_t> payload) { return WriteFrame(channel_, payload); }
    bool Refuse(Refusal refusal) { return Send(EncodeRefused(refusal, RefusalText(refusal))); }
    bool Refuse(Refusal refusal, const std::string& text) {
        return Send(EncodeRefused(refusal, text));
    }

    bool Serve(const Request& request) {
        switch (request.type) {
            case RequestType::Scan:
                return Scan();
            case RequestType::Open:
                return Open(request.path, OpenMode::Shared);
            case RequestType::OpenExclusive:
                return Open(request.path, OpenMode::Exclusive);
            case RequestType::Execute:
                return Execute(request);
            case RequestType::Close:
                return Close(request.handle);
        }
        // Reached only by a type value outside the cases above, as each of them returns.
        return Refuse(Refusal::Malformed);
    }

  private:
    std::vector<DriveEntry> Drives() {
        std::vector<DriveEntry> drives;
        for (const auto& address : transport_.Scan()) {
            drives.push_back({address, transport_.DevicePath(address)});
        }
        return drives;
    }

    bool Scan() { return Send(EncodeDrives(Drives())); }

    // The path must be one this helper's own scan finds now; nothing else is ever opened.
    bool Open(const std::string& path, OpenMode mode) {
        for (const auto& drive : Drives()) {
            // A drive without a path is skipped, so a request with an empty path cannot match it.
            if (drive.path.empty() || drive.path != path) continue;
            // Tested after the path matched: an unknown path is refused as such even when the
            // table is full.
            if (open_.size() >= kMaxOpenDevices) return Refuse(Refusal::TooManyOpen);
            OpenOutcome outcome = transport_.Open(drive.address, mode);
            // Handle 0 stands for failure, which is why numbering starts at 1. A failed open uses
            // up neither a number nor a place in the table.
            if (!outcome.handle) return Send(EncodeOpened(0, outcome.errorCode));
            // Closing does not give a number back: after handle 1 is closed the next open gets 2,
            // and a late request for 1 is refused rather than reaching another drive.
            const uint32_t handle = nextHandle_++;
            open_.emplace(handle, OpenDevice{nullptr, std::move(outcome.handle),
                                             mode == OpenMode::Exclusive});
            return Send(EncodeOpened(handle, 0));
        }
        return Refuse(Refusal::NotAnOpticalDrive);
    }

    bool Execute(const Request& request) {
        const auto found = open_.find(request.handle);
        if (found == open_.end()) return Refuse(Refusal::UnknownHandle);
        OpenDevice& device = found->second;
        const CommandCheck check = CheckCommand(request.cdb, request.direction, request.length);
        const std::string command = "command " + OperationCodeText(request.cdb[0]);
        if (check.verdict == CommandVerdict::Refused) {
            return Refuse(Refusal::CommandNotAllowed,
                          command + " refused: not a command the flash sends in this form");
        }
        // The exclusive test comes before the hold, so a refused command takes none. The hold in
        // turn comes before the command runs, and later commands on the device keep the first one.
        if (check.verdict == CommandVerdict::ExclusiveOnly) {
            if (!device.exclusive) {
                return Refuse(Refusal::NotExclusive,
                              command +
                                  " refused: it changes the drive, and the drive is not "
                                  "opened for one program alone");
            }
            // The hold lasts until the device is closed: a burn goes on when the program dies.
            if (!device.hold && holdOffShutdown_) device.hold = holdOffShutdown_();
        }
        // Sized to this request and zeroed throughout, so bytes of an earlier command cannot
        // remain in the shared buffer.
        buffer_.assign(request.length, 0);
        // The copy relies on dataOut being no longer than request.length, which sized the buffer.
        if (request.direction == DataDirection::Out) {
            std::copy(request.dataOut.begin(), request.dataOut.end(), buffer_.begin());
        }
        const CommandOutcome outcome = device.handle->Execute(
            {request.cdb, request.direction, buffer_, request.timeoutSeconds});
        // The transferred count is asked for after Execute, as it belongs to the command just run.
        // The reply data is a view of buffer_, and encoding copies it before the next command
        // reuses the buffer.
        return Send(EncodeExecuted(
            outcome, DataInReply(request, check, outcome, device.handle->LastTransferredIn())));
    }

    // Only what the drive transferred goes back: nothing of an earlier transfer, nothing of a
    // command whose data the program never reads.
    std::span<const uint8_t> DataInReply(const Request& request, const CommandCheck& check,
                                         const CommandOutcome& outcome,
                                         std::optional<uint32_t> transferred) const {
        if (request.direction != DataDirection::In || !check.returnsData) return {};
        const std::span<const uint8_t> all(buffer_);
        if (!outcome.delivered) return {};
        // Without a count from the device the full requested length goes back, zeros included
        // where nothing arrived.
        if (!transferred) return all;
        // With 96 bytes asked for and 36 transferred, 36 go back; a count above 96 is held to 96.
        return all.first(std::min<std::size_t>(*transferred, all.size()));
    }

    bool Close(uint32_t handle) {
        // Erasing the entry destroys the device handle and then any hold, so both are gone before
        // the reply is sent.
        if (open_.erase(handle) == 0) return Refuse(Refusal::UnknownHandle);
        return Send(EncodeClosed());
    }

    // The hold is released after the device is closed (members end in reverse order).
    struct OpenDevice {
        std::unique_ptr<platform::ShutdownHold> hold;  // taken at the first drive-changing command
        std::unique_ptr<DeviceHandle> handle;
        bool exclusive = false;
    };

    Transport& transport_;
    Channel& channel_;
    const HoldOffShutdown& holdOffShutdown_;
    std::map<uint32_t, OpenDevice> open_;
    uint32_t nextHandle_ = 1;
    std::vector<uint8_t> buffer_;
};

}  // namespace

int ServeRequests(Transport& transport, Channel& channel, const HoldOffShutdown& holdOffShutdown) {
    Server server(transport, channel, holdOffShutdown);
    // Sent before any request is read, so the program learns the protocol version and the write
    // rights first.
    if (!server.Send(EncodeReady(transport.MayWriteToDrives(), transport.Simulated())))
        return kHelperStreamBroken;
    std::vector<uint8_t> payload;
    for (;;) {
        switch (ReadFrame(channel, payload)) {
            case FrameRead::Ended:
                return kHelperEnded;
            // The refusal's own result is not looked at, since the helper stops with the same code
            // either way.
            case FrameRead::TooLong:
                // The rest of the stream cannot be split into frames any more.
                server.Refuse(Refusal::FrameTooLong);
                return kHelperStreamBroken;
            case FrameRead::Ok:
                break;
        }
        // A payload that does not parse is refused without ending the loop: its frame was read
        // whole, so the next one starts where expected.
        const ParsedRequest parsed = ParseRequest(payload);
        const bool replied = parsed.refusal == Refusal::None ? server.Serve(parsed.request)
                                                             : server.Refuse(parsed.refusal);
        if (!replied) return kHelperStreamBroken;
    }
}

}  // namespace fwpak::drive::helper
