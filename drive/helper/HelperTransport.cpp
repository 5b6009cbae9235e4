/*
 * Carries out scans, opens and drive commands by asking the helper process over one channel. The
 * transport and the device handles it opened share one Connection, which finishes each request
 * with its reply before the next; nothing here locks, so calls must not overlap. One failed write,
 * unreadable frame or unexpected reply breaks the connection for all of them, and later requests
 * fail without being sent. Connect takes the greeting before any request goes out, and Scan must
 * come before Open, which knows only the paths of the last scan.
 */
#include "drive/helper/HelperTransport.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "drive/helper/Frames.h"
#include "drive/helper/Protocol.h"

namespace fwpak::drive::helper {

// The channel to the helper. Once a request or its reply fails, the helper is taken as gone and
// nothing more is sent.
struct HelperTransport::Connection {
    explicit Connection(std::unique_ptr<Channel> channel) : channel(std::move(channel)) {}

    // The reply to `request` when it is of the `expected` type or a refusal; nullopt when the
    // helper is gone or answered something else. The reply's data views `payload`.
    std::optional<Reply> Ask(const Request& request, ReplyType expected) {
        if (broken) return std::nullopt;
        if (!WriteFrame(*channel, EncodeRequest(request))) return Broken();
        return Answer(expected);
    }

    // Connect calls this without Ask, because the greeting comes unasked. A refusal passes
    // whatever type was expected, so callers look at the type before they use the other fields.
    std::optional<Reply> Answer(ReplyType expected) {
        if (ReadFrame(*channel, payload) != FrameRead::Ok) return Broken();
        auto reply = ParseReply(payload);
        if (!reply || (reply->type != expected && reply->type != ReplyType::Refused)) {
            return Broken();
        }
        return reply;
    }

    // There is no way back from this state: replies carry no request number, so after a mismatch a
    // late frame could be taken for the answer to the wrong request.
    std::nullopt_t Broken() {
        broken = true;
        return std::nullopt;
    }

    std::unique_ptr<Channel> channel;
    // Reused for every reply: the next Answer overwrites it, so data in must be copied out before
    // another request is made.
    std::vector<uint8_t> payload;
    bool broken = false;
    std::string lastRefusal;  // the text of the helper's last refusal of a command
};

namespace {

// A device opened by the helper, named by the helper's handle.
class HelperDeviceHandle : public DeviceHandle {
  public:
    HelperDeviceHandle(std::shared_ptr<HelperTransport::Connection> connection, uint32_t handle)
        : connection_(std::move(connection)), handle_(handle) {}
    // Waits for the reply to keep requests and replies paired, then drops it, since a destructor
    // has no one to report to. On a broken connection Ask returns at once.
    ~HelperDeviceHandle() override {
        connection_->Ask(RequestOf(RequestType::Close, handle_), ReplyType::Closed);
    }
    HelperDeviceHandle(const HelperDeviceHandle&) = delete;
    HelperDeviceHandle& operator=(const HelperDeviceHandle&) = delete;

    CommandOutcome Execute(const ScsiCommand& command) override {
        CommandOutcome failed;
        // Stays zero on each early return below, so a failed command reports that nothing came in.
        lastTransferredIn_ = 0;
        // 16384 bytes pass, 16385 do not. A full block of data out adds to 24 bytes of request
        // fields, 16408 in all, which stays within kMaxPayloadLength (16448).
        if (command.data.size() > kMaxTransferLength) {
            failed.errorCode = kErrorLengthBeyondBuffer;
            return failed;
        }
        Request request = RequestOf(RequestType::Execute, handle_);
        request.cdb = command.cdb;
        request.direction = command.direction;
        request.length = static_cast<uint32_t>(command.data.size());
        request.timeoutSeconds = command.timeoutSeconds;
        if (command.direction == DataDirection::Out) request.dataOut = command.data;

        const auto reply = connection_->Ask(request, ReplyType::Executed);
        if (!reply) {
            failed.errorCode = kErrorHelperGone;
            return failed;
        }
        if (reply->type == ReplyType::Refused) {
            connection_->lastRefusal = reply->text;
            failed.errorCode = kErrorHelperRefused;
            return failed;
        }
        // The helper sends back what the drive transferred, never more than asked for; the
        // rest of the caller's data is zero, not what an earlier command left there.
        const std::size_t mostIn = command.direction == DataDirection::In ? command.data.size() : 0;
        // For a command without data in, mostIn is 0 and a single byte already breaks the
        // connection. The check also keeps the copy below inside the caller's buffer.
        if (reply->dataIn.size() > mostIn) {
            connection_->Broken();
            failed.errorCode = kErrorHelperGone;
            return failed;
        }
        if (command.direction == DataDirection::In) {
            const auto end =
                std::copy(reply->dataIn.begin(), reply->dataIn.end(), command.data.begin());
            // If 96 bytes were asked for and 36 came, bytes 36 to 95 become zero and
            // lastTransferredIn_ becomes 36.
            std::fill(end, command.data.end(), 0);
        }
        // A completed command without data in leaves no value at all, unlike the zero of a failed
        // one.
        lastTransferredIn_.reset();
        if (command.direction == DataDirection::In) {
            lastTransferredIn_ = static_cast<uint32_t>(reply->dataIn.size());
        }
        return reply->outcome;
    }

    std::optional<uint32_t> LastTransferredIn() const override { return lastTransferredIn_; }

  private:
    std::shared_ptr<HelperTransport::Connection> connection_;
    uint32_t handle_;
    std::optional<uint32_t> lastTransferredIn_;
};

}  // namespace

std::unique_ptr<HelperTransport> HelperTransport::Connect(
    std::unique_ptr<Channel> channel, const Transport& local,
    std::optional<std::chrono::milliseconds> greetingLimit) {
    if (!channel) return nullptr;
    // Limits only the wait for data to appear, and must come before Answer, which is given no
    // limit.
    if (greetingLimit && !channel->AwaitData(*greetingLimit)) return nullptr;
    auto connection = std::make_shared<Connection>(std::move(channel));
    const auto greeting = connection->Answer(ReplyType::Ready);
    if (!greeting || greeting->type != ReplyType::Ready || greeting->version != kProtocolVersion) {
        return nullptr;
    }
    return std::unique_ptr<HelperTransport>(
        new HelperTransport(std::move(connection), local, greeting->mayWrite, greeting->simulated));
}

HelperTransport::HelperTransport(std::shared_ptr<Connection> connection, const Transport& local,
                                 bool mayWrite, bool simulated)
    : connection_(std::move(connection)), local_(local), ready_{mayWrite, simulated} {}

HelperTransport::~HelperTransport() = default;

std::vector<DeviceAddress> HelperTransport::Scan() {
    // Cleared before asking, so that a failed scan leaves no old path that Open could still use.
    paths_.clear();
    const auto reply = connection_->Ask(RequestOf(RequestType::Scan), ReplyType::Drives);
    if (!reply || reply->type != ReplyType::Drives) return {};
    std::vector<DeviceAddress> addresses;
    for (const auto& drive : reply->drives) {
        paths_[drive.address.letter] = drive.path;
        addresses.push_back(drive.address);
    }
    return addresses;
}

std::string HelperTransport::DevicePath(const DeviceAddress& address) const {
    const auto found = paths_.find(address.letter);
    return found == paths_.end() ? std::string() : found->second;
}

OpenOutcome HelperTransport::Open(const DeviceAddress& address, OpenMode mode) {
    const std::string path = DevicePath(address);
    // An address that the last scan did not list is refused here, without a request to the helper.
    if (path.empty()) return {nullptr, kErrorHelperRefused};
    Request request =
        RequestOf(mode == OpenMode::Exclusive ? RequestType::OpenExclusive : RequestType::Open);
    request.path = path;
    const auto reply = connection_->Ask(request, ReplyType::Opened);
    if (!reply) return {nullptr, kErrorHelperGone};
    if (reply->type == ReplyType::Refused) return {nullptr, kErrorHelperRefused};
    // Handle 0 means that the helper tried and the device did not open; the code is then the
    // system's own, which the local transport can put into words.
    if (reply->handle == 0) return {nullptr, reply->errorCode};
    return {std::make_unique<HelperDeviceHandle>(connection_, reply->handle), 0};
}

std::string HelperTransport::ErrorText(uint32_t errorCode) const {
    if (errorCode == kErrorHelperGone) return "The drive helper has ended.";
    if (errorCode == kErrorHelperRefused) {
        const std::string& why = connection_->lastRefusal;
        return why.empty() ? "The drive helper refused the request."
                           : "The drive helper refused the request: " + why + ".";
    }
    return local_.ErrorText(errorCode);
}

}  // namespace fwpak::drive::helper
