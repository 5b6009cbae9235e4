// The simulated drive: a model of the drive's side of every command the program sends, with a
// download memory, a flash memory, an identity, a flash-chip identity, "becoming ready" answers,
// a medium, injectable faults, and a log of every command it received.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "drive/Transport.h"
#include "drive/sim/ImageRevision.h"
#include "drive/sim/SimMemory.h"

namespace fwpak::drive::sim {

struct Fault {
    // Signal: the command runs as usual, and the signal (SIGINT, ...) is raised in this process
    // while it runs, as if the user pressed Ctrl-C just then. ShortTransfer: the command runs
    // and ends GOOD, but the drive sends only the first `transferred` bytes of its data in.
    enum class Kind { Sense, TransportFailure, Timeout, CorruptByte, Signal, ShortTransfer };
    uint8_t opcode = 0;
    unsigned occurrence = 1;  // counts commands of that opcode sent to this drive, from 1
    Kind kind = Kind::Sense;
    uint8_t key = 0, asc = 0, ascq = 0;  // Kind::Sense
    uint32_t corruptOffset = 0;          // Kind::CorruptByte: byte of the READ BUFFER reply
    int signal = 0;                      // Kind::Signal
    uint32_t transferred = 0;            // Kind::ShortTransfer: the bytes of data in sent
};

struct SimDriveConfig {
    std::string vendor;    // 8 columns
    std::string product;   // 16 columns
    std::string revision;  // 4 columns
    // The INQUIRY peripheral device type: 5 a CD/DVD drive, 0 a disk, and so on.
    uint8_t deviceType = 0x05;
    std::array<uint8_t, 4> flashId{0xFF, 0xFF, 0x00, 0x00};
    unsigned becomingReady = 0;  // STOP PLAY/SCAN answers 02/04/01 this many times
    bool medium = false;
    // The revision INQUIRY reports after a burn. Empty: the four bytes the burnt firmware
    // carries at kImageRevisionOffset.
    std::string revisionAfterBurn;
    std::vector<Fault> faults;
    // When nonzero, opening the drive fails with this platform error code.
    uint32_t openError = 0;
    // When nonzero, opening the drive for itself alone (for a flash) fails with this code, as
    // when another program holds it.
    uint32_t exclusiveOpenError = 0;
};

struct LoggedCommand {
    std::array<uint8_t, 12> cdb{};
    drive::DataDirection direction = drive::DataDirection::In;
    uint32_t length = 0;
    uint16_t timeoutSeconds = 0;
    drive::CommandOutcome outcome;
};

// The drive's lock as the programs of the machine take it (DriveLock.h): held shared by any
// number, or exclusively by one. Programs may run on threads of their own.
struct SimLockState {
    std::mutex mutex;
    unsigned shared = 0;
    bool exclusive = false;
};

class SimDrive {
  public:
    static constexpr uint32_t kDownloadMemorySize = 1u << 20;
    static constexpr uint32_t kFlashSize = 512u * 1024u;

    explicit SimDrive(SimDriveConfig config);

    drive::CommandOutcome Execute(const drive::ScsiCommand& command);
    // The bytes of data in the last command sent, as a transport that counts them reports it;
    // nullopt after a command without data in or one that did not reach the drive.
    std::optional<uint32_t> LastTransferredIn() const { return lastTransferredIn_; }

    const SimDriveConfig& Config() const { return config_; }
    const std::vector<LoggedCommand>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    void AddFault(const Fault& fault) { config_.faults.push_back(fault); }
    // The memories as the drive holds them; erased (0xFF) until first written. A drive takes
    // memory for them only where they are written.
    const SimMemory& DownloadMemory() const { return download_; }
    const SimMemory& FlashMemory() const { return flash_; }
    bool Burned() const { return burned_; }
    uint8_t LastBurnControl() const { return lastBurnControl_; }
    bool Critical() const { return critical_; }
    std::string CurrentRevision() const;
    // The profile block last written with control code 7F, and its offset.
    const std::vector<uint8_t>& Profile() const { return profile_; }
    uint32_t ProfileOffset() const { return profileOffset_; }
    uint8_t E2Byte(uint16_t address) const;

    // Adds a fault on the `fault.occurrence`-th command of its opcode, counted from now on.
    void InjectFault(Fault fault);

    SimLockState& LockState() { return lockState_; }

    // Runs when a burn arrives, before the drive answers it (faults included): the minutes a real
    // burn takes, during which a test acts (asks the drive list, requests termination, moves a
    // clock).
    void SetBurnWait(std::function<void()> wait) { burnWait_ = std::move(wait); }

    // A drive whose board was fitted with another flash chip.
    void SetFlashId(const std::array<uint8_t, 4>& flashId) { config_.flashId = flashId; }

  private:
    drive::CommandOutcome Dispatch(const drive::ScsiCommand& command);
    drive::CommandOutcome Inquiry(const drive::ScsiCommand& command, uint32_t& transferred);
    drive::CommandOutcome WriteBuffer(const drive::ScsiCommand& command);
    drive::CommandOutcome ReadBuffer(const drive::ScsiCommand& command);
    drive::CommandOutcome Vendor(const drive::ScsiCommand& command);
    drive::CommandOutcome StopPlayScan();
    drive::CommandOutcome ReadCd();
    const Fault* FaultFor(uint8_t opcode, unsigned occurrence) const;

    SimDriveConfig config_;
    std::vector<LoggedCommand> log_;
    std::array<unsigned, 256> opcodeCounts_{};
    SimMemory download_{kDownloadMemorySize};
    SimMemory flash_{kFlashSize};
    std::vector<uint8_t> profile_;
    uint32_t profileOffset_ = 0;
    std::map<uint16_t, uint8_t> e2_;  // the bytes written; the others read 0
    unsigned becomingReadyLeft_ = 0;
    bool burned_ = false;
    bool critical_ = false;
    uint8_t lastBurnControl_ = 0;
    SimLockState lockState_;
    std::function<void()> burnWait_;
    std::optional<uint32_t> lastTransferredIn_;
};

// Sense answers of the simulated drive.
drive::CommandOutcome Good();
drive::CommandOutcome CheckCondition(uint8_t key, uint8_t asc, uint8_t ascq);

}  // namespace fwpak::drive::sim
