#include "drive/Cddrive.h"

#include <optional>
#include <string_view>

#include "common/TextFormat.h"
#include "drive/WholeAnswer.h"

namespace fwpak::drive {

namespace {

constexpr std::size_t kIdentityWidth = 28;  // "%28.28s": vendor, product, revision
constexpr std::size_t kProductIdWidth = 24;
constexpr std::size_t kRevisionWidth = 4;
constexpr std::size_t kInquiryIdentityOffset = 8;
constexpr uint32_t kInquiryLength = 128;
// The standard INQUIRY data up to the end of the revision field (bytes 32-35): an answer shorter
// than this does not carry the identity.
constexpr uint32_t kInquiryStandardLength = 36;
constexpr uint8_t kPeripheralTypeMask = 0x1F;  // INQUIRY byte 0, bits 0-4
constexpr uint8_t kPeripheralTypeCdDvd = 0x05;

// "%d-%d-%d %C: " in front of the identity.
std::string AddressPrefix(uint8_t haId, uint8_t target, uint8_t lun, char letter) {
    return std::to_string(haId) + "-" + std::to_string(target) + "-" + std::to_string(lun) + " " +
           letter + ": ";
}

}  // namespace

CDDrive::CDDrive(ChannelState& channel, char letter, uint8_t haId, uint8_t target, uint8_t lun)
    : channel_(channel) {
    if (channel_.OpenCount == 0) {
        SetUpTransport();
        if (channel_.OpenResult != kOpenOk) return;
    }
    Letter_ = letter;
    HaId_ = haId;
    Target_ = target;
    Lun_ = lun;
    devicePath_ = channel_.transport.DevicePath({letter, haId, target, lun});
    if (Open()) {
        channel_.OpenResult = kOpenOk;
        usable_ = true;
        ++channel_.OpenCount;
    } else {
        channel_.OpenResult = kOpenDeviceFailed;
    }
}

CDDrive::~CDDrive() {
    if (usable_) {
        Handle.reset();
        --channel_.OpenCount;
    }
}

void CDDrive::SetUpTransport() {
    channel_.PassThrough = channel_.transport.PassThrough();
    const TransportSetup setup = channel_.transport.Setup();
    if (setup.openResult != kOpenOk) {
        if (!setup.errorBoxMessage.empty()) {
            channel_.MessageText = setup.errorBoxMessage;
            channel_.messages.ShowErrorBox(channel_.MessageText);
        }
        channel_.OpenResult = setup.openResult;
        return;
    }
    channel_.OpenResult = kOpenOk;
    SetDataBuffer(nullptr, 0);
}

bool CDDrive::Open() {
    OpenOutcome opened = channel_.transport.Open({Letter_, HaId_, Target_, Lun_}, OpenMode::Shared);
    if (!opened.handle) {
        Handle.reset();
        channel_.MessageText =
            "Error opening: " + std::to_string(opened.errorCode) + ", Drive: " + devicePath_;
        channel_.messages.ShowMessage(channel_.MessageText);
        channel_.ShowErrors = true;
        pendingError_ = opened.errorCode;
        SenseCode();
        return false;
    }
    Handle = std::move(opened.handle);
    if (!Identify()) {
        Handle.reset();
        return false;
    }
    // Only a CD/DVD device is listed, and so flashed: whatever else answers at an address (a
    // disk behind the same adapter, a scanner) is left alone, without a word.
    if ((channel_.InquiryBuffer[0] & kPeripheralTypeMask) != kPeripheralTypeCdDvd) {
        Handle.reset();
        otherKind_ = true;
        return false;
    }
    return true;
}

uint32_t CDDrive::OpenExclusive() {
    if (channel_.transport.FlashesThroughListHandle()) {
        if (!Handle) return kErrorDeviceNotOpen;
        const uint32_t error = Handle->HoldForFlash();
        listHandleHeld_ = error == 0;
        return error;
    }
    OpenOutcome opened =
        channel_.transport.Open({Letter_, HaId_, Target_, Lun_}, OpenMode::Exclusive);
    if (!opened.handle) return opened.errorCode != 0 ? opened.errorCode : kErrorDeviceNotOpen;
    exclusive_ = std::move(opened.handle);
    return 0;
}

void CDDrive::CloseExclusive() {
    if (listHandleHeld_ && Handle) Handle->ReleaseFlashHold();
    listHandleHeld_ = false;
    exclusive_.reset();
}

std::string CDDrive::ErrorText(uint32_t errorCode) const {
    return ChannelErrorText(errorCode);
}

std::string CDDrive::ChannelErrorText(uint32_t errorCode) const {
    if (errorCode == kErrorShortTransfer) {
        return "The drive sent " + std::to_string(lastTransferredIn_.value_or(0)) + " of the " +
               std::to_string(lastLength_) + " bytes the command asked for.";
    }
    return channel_.transport.ErrorText(errorCode);
}

int32_t CDDrive::SendCommand(const std::array<uint8_t, 12>& cdb, uint8_t direction,
                             uint32_t length) {
    uint8_t* buffer =
        channel_.UseInquiryBuffer ? channel_.InquiryBuffer.data() : channel_.DataBuffer;
    const uint32_t capacity =
        channel_.UseInquiryBuffer ? ChannelState::kInquiryBufferSize : channel_.DataBufferLength;

    DeviceHandle* handle = exclusive_ ? exclusive_.get() : Handle.get();
    CommandOutcome outcome;
    lastTransferredIn_.reset();
    lastLength_ = length;
    if (handle == nullptr) {
        outcome.errorCode = kErrorDeviceNotOpen;
    } else if (length > capacity) {
        // Never let a transfer run past the registered buffer: the command is not sent.
        outcome.errorCode = kErrorLengthBeyondBuffer;
    } else {
        ScsiCommand command;
        command.cdb = cdb;
        command.direction = direction == kDirectionIn ? DataDirection::In : DataDirection::Out;
        command.data = std::span<uint8_t>(buffer, length);
        command.timeoutSeconds = channel_.Timeout;
        outcome = handle->Execute(command);
        if (command.direction == DataDirection::In) {
            lastTransferredIn_ = handle->LastTransferredIn();
        }
        // A drive that ends GOOD having sent less than asked leaves the rest of the buffer as
        // zeros, which must never pass for its answer where that answer is read whole.
        if (outcome.delivered && outcome.senseKeyByte == 0 && lastTransferredIn_ &&
            *lastTransferredIn_ < length && AnswerReadWhole(cdb)) {
            outcome.delivered = false;
            outcome.errorCode = kErrorShortTransfer;
        }
    }

    TransportOk = outcome.delivered;
    LastError_ = 0;
    pendingError_ = outcome.errorCode;
    if (outcome.delivered) {
        Status_ = outcome.status;
        SenseKey_ = outcome.senseKeyByte;
        Asc_ = outcome.asc;
        Ascq_ = outcome.ascq;
    } else {
        // A failed transport leaves the request's sense area as cleared before the command.
        Status_ = outcome.status;
        SenseKey_ = Asc_ = Ascq_ = 0;
    }

    if (TransportOk && SenseKey_ == 0) {
        return channel_.PassThrough ? 1 : static_cast<int32_t>(length);
    }
    SenseCode();
    return 0;
}

bool CDDrive::SenseIs(uint8_t key, uint8_t asc, uint8_t ascq) const {
    return SenseKey_ == key && Asc_ == asc && Ascq_ == ascq;
}

std::string CDDrive::SenseText() const {
    return text::Hex(SenseKey_, 2) + " " + text::Hex(Asc_, 2) + " " + text::Hex(Ascq_, 2) + ". " +
           text::Hex(Status_, 2) + ", " + text::Hex(LastError_, 4);
}

CommandFailure CDDrive::LastFailure() const {
    CommandFailure failure;
    failure.senseKeyByte = SenseKey_;
    failure.asc = Asc_;
    failure.ascq = Ascq_;
    failure.status = Status_;
    failure.errorCode = LastError_;
    failure.errorKind = LastError_ == kErrorShortTransfer
                            ? CommonErrorKind(LastError_)
                            : channel_.transport.ErrorKindOf(LastError_);
    if (LastError_ != 0) failure.errorText = ChannelErrorText(LastError_);
    return failure;
}

void CDDrive::SenseCode() {
    LastError_ = pendingError_;
    if (!channel_.ShowErrors) return;
    const std::string systemText = ChannelErrorText(LastError_);
    channel_.MessageText =
        "SenseCode: " + text::Hex(SenseKey_, 2) + " " + text::Hex(Asc_, 2) + " " +
        text::Hex(Ascq_, 2) + ", " + text::Hex(Status_, 2) +
        ", Error: " + std::to_string(static_cast<int32_t>(LastError_)) + ", " +
        (systemText.empty() ? std::string("Format message failed.") : systemText);
    channel_.messages.ShowMessage(channel_.MessageText);
}

bool CDDrive::Identify() {
    // The identity is taken from this answer alone: nothing an earlier INQUIRY left in the
    // buffer may stand in for bytes this one did not deliver.
    channel_.InquiryBuffer.fill(0);
    channel_.UseInquiryBuffer = true;
    SendCommand({0x12, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}, kDirectionIn, kInquiryLength);
    channel_.UseInquiryBuffer = false;
    if (!InquiryAnswered()) {
        Line_.assign(1, '0');  // "0"; assign() sidesteps a false -Wrestrict of GCC 12 at -O3
        identity_.clear();
        return false;
    }
    const auto* inquiry = reinterpret_cast<const char*>(channel_.InquiryBuffer.data());
    const std::string_view from8(inquiry + kInquiryIdentityOffset,
                                 ChannelState::kInquiryBufferSize - kInquiryIdentityOffset);
    identity_ = text::RightAligned(from8, kIdentityWidth);
    Line_ = AddressPrefix(HaId_, Target_, Lun_, Letter_) + identity_;
    return true;
}

// The drive gave its identity only when the INQUIRY reached it, completed with GOOD status and
// no sense, and (where the transport tells how much came back) delivered at least the standard
// bytes that hold vendor, product and revision. A CHECK CONDITION whose sense reads 0 0 0 is no
// answer, though the channel's clean test (sense key 0) would pass it.
bool CDDrive::InquiryAnswered() const {
    if (!Succeeded()) return false;
    const DeviceHandle* handle = exclusive_ ? exclusive_.get() : Handle.get();
    if (handle == nullptr) return false;
    const std::optional<uint32_t> transferred = handle->LastTransferredIn();
    return !transferred || *transferred >= kInquiryStandardLength;
}

std::string CDDrive::DeviceLine() {
    Identify();
    return Line_;
}

// Both are cut from the identity field itself, so a wider address in front (two-digit adapter
// numbers) does not shift them, and a short line ("0") gives blank texts instead of reading
// past its end.
std::string CDDrive::ProductId() const {
    return text::RightAligned(
        std::string_view(identity_).substr(0, std::min(identity_.size(), kProductIdWidth)),
        kProductIdWidth);
}

std::string CDDrive::Revision() const {
    return text::RightAligned(text::From(identity_, kProductIdWidth), kRevisionWidth);
}

void CDDrive::SetDataBuffer(uint8_t* address, uint32_t length) {
    if (address == nullptr) {
        channel_.DataBuffer = channel_.DefaultBuffer.data();
        channel_.DataBufferLength = ChannelState::kDefaultBufferSize;
    } else {
        channel_.DataBuffer = address;
        channel_.DataBufferLength = length;
    }
}

}  // namespace fwpak::drive
