// One CD/DVD device as a SCSI command channel: commands, sense data and identity.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "drive/ChannelState.h"
#include "drive/CommandFailure.h"
#include "drive/Transport.h"

namespace fwpak::drive {

inline constexpr uint8_t kDirectionIn = 1;
inline constexpr uint8_t kDirectionOut = 0;

class CDDrive {
  public:
    // Sets up the transport when no device is open, then opens and identifies the device.
    // Read OpenResult() right after: anything but 0 means the device must not be used.
    CDDrive(ChannelState& channel, char letter, uint8_t haId, uint8_t target, uint8_t lun);
    ~CDDrive();
    CDDrive(const CDDrive&) = delete;
    CDDrive& operator=(const CDDrive&) = delete;

    uint8_t OpenResult() const { return channel_.OpenResult; }
    // The device opened and answered, as something other than a CD/DVD drive: it is left alone.
    bool OtherKindOfDevice() const { return otherKind_; }

    // Sends one command. direction 1 = data from the drive, anything else = to the drive.
    // The data lies in the registered data buffer (the inquiry buffer during Identify).
    // Result: nonzero when the command completed cleanly (1 on pass-through transports, the
    // length otherwise), 0 when it failed.
    int32_t SendCommand(const std::array<uint8_t, 12>& cdb, uint8_t direction, uint32_t length);

    bool SenseIs(uint8_t key, uint8_t asc, uint8_t ascq) const;
    // True when the last command reached the drive and the drive completed it. A command
    // whose transport failed leaves the sense triple at 0 0 0; only this tells it apart.
    bool Delivered() const { return TransportOk; }
    // The protocol's success test: the command reached the drive, its SCSI status is GOOD and
    // its sense triple is 0 0 0. A CHECK CONDITION (or any other status) with an empty sense
    // never counts: the drive said the command did not complete, whatever its sense reads.
    bool Succeeded() const { return Delivered() && Status_ == kStatusGood && SenseIs(0, 0, 0); }
    // The bytes of data in the last command brought back, where the transport counts them;
    // nullopt after a command without data in, or where the transport does not say. A command
    // whose answer is read whole (WholeAnswer.h) fails when it falls short; any other caller
    // (INQUIRY's) judges the count itself.
    std::optional<uint32_t> LastTransferredIn() const { return lastTransferredIn_; }
    std::string SenseText() const;
    // The last command's numbers as SenseText shows them, with what the transport says they
    // stand for.
    CommandFailure LastFailure() const;
    void SenseCode();

    bool Open();
    // Sends the INQUIRY and rebuilds the device line from its answer; on any failure the line
    // is "0" and the identity unknown.
    bool Identify();
    // True when the last INQUIRY gave the drive's identity: the product id and revision are
    // the drive's own. False after a failed one: they are blank and must not be judged.
    bool IdentityKnown() const { return !identity_.empty(); }

    // For a flash: makes the device this program's alone, the transport's way. Either a second
    // open for this program alone (refused while the drive is mounted or another program holds
    // it), through which every command goes while it lasts; or, where the transport flashes
    // through the list's handle, a hold on that handle. Returns 0, or the transport's error code.
    uint32_t OpenExclusive();
    void CloseExclusive();
    bool HeldExclusively() const { return exclusive_ != nullptr || listHandleHeld_; }
    // The system's text for a platform error code.
    std::string ErrorText(uint32_t errorCode) const;
    std::string DeviceLine();
    std::string ProductId() const;
    std::string Revision() const;
    const std::string& Line() const { return Line_; }

    void SetTimeout(uint16_t seconds) { channel_.Timeout = seconds; }
    uint16_t Timeout() const { return channel_.Timeout; }
    void SetDataBuffer(uint8_t* address, uint32_t length);
    uint8_t* DataBuffer() const { return channel_.DataBuffer; }
    uint32_t DataBufferLength() const { return channel_.DataBufferLength; }

    const std::string& DevicePath() const { return devicePath_; }
    char Letter() const { return Letter_; }
    uint8_t HaId() const { return HaId_; }
    uint8_t Target() const { return Target_; }
    uint8_t Lun() const { return Lun_; }
    uint8_t SenseKey() const { return SenseKey_; }
    uint8_t Asc() const { return Asc_; }
    uint8_t Ascq() const { return Ascq_; }
    uint8_t Status() const { return Status_; }
    uint32_t LastError() const { return LastError_; }

  private:
    void SetUpTransport();
    bool InquiryAnswered() const;
    // The text for an error code: the channel's own for a short answer, the transport's else.
    std::string ChannelErrorText(uint32_t errorCode) const;

    // The device's fields carry the names the drive's contract gives them; one that shares its
    // name with its accessor ends in '_'. The class's own fields are camelCase_.
    ChannelState& channel_;
    char Letter_ = ' ';
    uint8_t HaId_ = 0;
    uint8_t Target_ = 0;
    uint8_t Lun_ = 0;
    uint8_t SenseKey_ = 0;
    uint8_t Asc_ = 0;
    uint8_t Ascq_ = 0;
    uint8_t Status_ = 0;
    bool TransportOk = false;
    uint32_t LastError_ = 0;
    uint32_t pendingError_ = 0;  // the transport's error code of the last command
    std::optional<uint32_t> lastTransferredIn_;
    uint32_t lastLength_ = 0;  // the transfer length the last command asked for
    bool usable_ = false;
    bool otherKind_ = false;
    std::unique_ptr<DeviceHandle> Handle;
    std::unique_ptr<DeviceHandle> exclusive_;
    bool listHandleHeld_ = false;  // Handle is held for a flash
    std::string devicePath_;
    std::string Line_;
    std::string identity_;  // the 28-column identity field of the device line
};

}  // namespace fwpak::drive
