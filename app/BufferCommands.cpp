// The drive buffer commands: blocks into and out of the drive's download memory, the switch into
// the critical state, the burn, and single E2 bytes. Every data phase goes through IoBuffer; a
// transfer that does not fit IoBuffer or the caller's data is refused before anything is sent.
#include <algorithm>

#include "app/BufferProtocol.h"
#include "app/Main.h"

namespace fwpak::app {

namespace {

const std::string kWriteBufferFailure = "Write Buffer> ";
const std::string kReadBufferFailure = "Read Buffer> ";
const std::string kEntryCriticalFailure = "Entry critical> ";
const std::string kWriteE2Failure = "Write E2> ";

}  // namespace

uint32_t TFlashForm::TransferRoom() const {
    if (CurDrive == nullptr || IoBuffer.empty() || CurDrive->DataBuffer() != IoBuffer.data()) {
        return 0;
    }
    return std::min(static_cast<uint32_t>(IoBuffer.size()), CurDrive->DataBufferLength());
}

bool TFlashForm::RefuseTransfer(const std::string& prefix, uint32_t length, std::size_t room,
                                const char* roomName) {
    ShowMessage(prefix + "a transfer of " + std::to_string(length) +
                " bytes is refused: " + roomName + " holds " + std::to_string(room) + ".");
    return false;
}

bool TFlashForm::SendCommandBlock(const std::string& prefix, uint8_t direction, uint32_t length) {
    if (StopBeforeCommand()) return false;
    if (CurDrive == nullptr) {
        ShowMessage(prefix + "no drive is selected.");
        return false;
    }
    if (length > TransferRoom()) {
        return RefuseTransfer(prefix, length, TransferRoom(), "the data buffer");
    }
    CurDrive->SendCommand(Cdb, direction, length);
    if (CurDrive->Succeeded()) return true;
    failure_ = FlashFailure{lastPhase_, prefix + CurDrive->SenseText(), CurDrive->LastFailure()};
    if (OnDriveFailure) OnDriveFailure(*failure_);
    ShowMessage(failure_->message);
    return false;
}

bool TFlashForm::WriteBuffer(uint32_t offset, std::span<const uint8_t> data, uint32_t length,
                             uint8_t control) {
    Cdb = protocol::BufferBlock(protocol::kWriteBuffer, protocol::kWriteMode, offset, length,
                                control);
    if (protocol::IsBurn(control)) {
        // The burn moves no data out; the drive answers with 16 bytes that nobody reads.
        return SendCommandBlock(kWriteBufferFailure, drive::kDirectionIn,
                                protocol::kBurnReplyLength);
    }
    if (length > data.size()) {
        return RefuseTransfer(kWriteBufferFailure, length, data.size(), "the data given");
    }
    if (length > TransferRoom()) {
        return RefuseTransfer(kWriteBufferFailure, length, TransferRoom(), "the data buffer");
    }
    std::copy_n(data.begin(), length, IoBuffer.begin());
    return SendCommandBlock(kWriteBufferFailure, drive::kDirectionOut, length);
}

bool TFlashForm::ReadBuffer(uint32_t offset, std::span<uint8_t> destination, uint32_t length) {
    Cdb = protocol::BufferBlock(protocol::kReadBuffer, protocol::kReadMode, offset, length,
                                protocol::kControlData);
    if (length > destination.size()) {
        return RefuseTransfer(kReadBufferFailure, length, destination.size(), "the destination");
    }
    if (!SendCommandBlock(kReadBufferFailure, drive::kDirectionIn, length)) return false;
    std::copy_n(IoBuffer.begin(), length, destination.begin());
    return true;
}

bool TFlashForm::EntryCritical() {
    Cdb = protocol::BufferBlock(protocol::kWriteBuffer, protocol::kWriteMode, 0, 0,
                                protocol::kControlProfile);
    return SendCommandBlock(kEntryCriticalFailure, drive::kDirectionIn, 0);
}

// One command per byte; the address counts on and wraps from 0xFFFF to 0x0000. A failure stops
// at once and leaves the bytes before it written.
bool TFlashForm::WriteE2(std::span<const uint8_t> data, uint16_t address, uint8_t count) {
    if (count > data.size()) {
        return RefuseTransfer(kWriteE2Failure, count, data.size(), "the data given");
    }
    Cdb = {protocol::kVendor, protocol::kWriteE2Byte, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (uint8_t i = 0; i < count; ++i, ++address) {
        Cdb[7] = static_cast<uint8_t>(address >> 8);
        Cdb[8] = static_cast<uint8_t>(address);
        Cdb[9] = data[i];
        if (!SendCommandBlock(kWriteE2Failure, drive::kDirectionIn, 0)) return false;
    }
    return true;
}

}  // namespace fwpak::app
