/*
 * Plays the drive's side of the SCSI commands sent to it. Execute is the single way in: it counts
 * the command, looks up a fault for it, and either answers with the injected failure or lets a
 * handler act on the drive's state, then logs the command with its outcome. WRITE BUFFER fills the
 * download memory, READ BUFFER returns it, and a burn copies it to the flash memory. From then on
 * INQUIRY reports the revision after the burn, so the order of the commands decides what later
 * ones answer.
 */
#include "drive/sim/SimDrive.h"

#include <csignal>

#include <algorithm>
#include <cstring>

#include "common/TextFormat.h"

namespace fwpak::drive::sim {

using drive::CommandOutcome;
using drive::DataDirection;
using drive::ScsiCommand;

namespace {

constexpr uint8_t kInquiry = 0x12;
constexpr uint8_t kTestUnitReady = 0x00;
constexpr uint8_t kStartStopUnit = 0x1B;
constexpr uint8_t kStopPlayScan = 0x4E;
constexpr uint8_t kReadCd = 0xBE;
constexpr uint8_t kWriteBuffer = 0x3B;
constexpr uint8_t kReadBuffer = 0x3C;
constexpr uint8_t kVendor = 0xDF;

// Error codes the simulated transport reports when a command does not reach the drive.
constexpr uint32_t kSimTransportFailure = 5;
constexpr uint32_t kSimTimeout = 110;

// Reads three bytes with the most significant first, as SCSI command blocks store them: 01 02 03
// gives 0x010203.
uint32_t Field24(const std::array<uint8_t, 12>& cdb, std::size_t at) {
    return (uint32_t{cdb[at]} << 16) | (uint32_t{cdb[at + 1]} << 8) | cdb[at + 2];
}

// Sense 05/24/00 is the SCSI answer "invalid field in CDB". The handlers use it for a known opcode
// whose parameters do not fit.
CommandOutcome IllegalField() {
    return CheckCondition(0x05, 0x24, 0x00);
}

}  // namespace

CommandOutcome Good() {
    CommandOutcome outcome;
    outcome.delivered = true;
    return outcome;
}

// `delivered` is true although the command failed: the drive received it and answered. The
// transport faults in Execute set it to false instead.
CommandOutcome CheckCondition(uint8_t key, uint8_t asc, uint8_t ascq) {
    CommandOutcome outcome;
    outcome.delivered = true;
    outcome.status = drive::kStatusCheckCondition;
    outcome.senseKeyByte = key;
    outcome.asc = asc;
    outcome.ascq = ascq;
    return outcome;
}

// The counter is taken from config_, not from the parameter, which has been moved from by then.
// This relies on config_ being declared before becomingReadyLeft_ in the class.
SimDrive::SimDrive(SimDriveConfig config)
    : config_(std::move(config)), becomingReadyLeft_(config_.becomingReady) {}

uint8_t SimDrive::E2Byte(uint16_t address) const {
    const auto written = e2_.find(address);
    return written == e2_.end() ? 0 : written->second;
}

// The configured revision holds until the first burn. After it, a configured revisionAfterBurn
// takes precedence over the bytes in the flash memory.
std::string SimDrive::CurrentRevision() const {
    if (!burned_) return config_.revision;
    if (!config_.revisionAfterBurn.empty()) return config_.revisionAfterBurn;
    const std::vector<uint8_t> revision = flash_.Bytes(kImageRevisionOffset, 4);
    return std::string(revision.begin(), revision.end());
}

// Turns a count from now into the count since the drive was made, which FaultFor compares. If
// seven commands of the opcode have been sent, occurrence 2 becomes 9. AddFault stores the count
// unchanged.
void SimDrive::InjectFault(Fault fault) {
    fault.occurrence += opcodeCounts_[fault.opcode];
    config_.faults.push_back(fault);
}

// Signals are skipped because Execute raises them separately, so a signal and another fault can
// fall on the same command. Of several other faults on one command, the first in the list is used.
const Fault* SimDrive::FaultFor(uint8_t opcode, unsigned occurrence) const {
    for (const Fault& fault : config_.faults) {
        if (fault.kind == Fault::Kind::Signal) continue;
        if (fault.opcode == opcode && fault.occurrence == occurrence) return &fault;
    }
    return nullptr;
}

CommandOutcome SimDrive::Execute(const ScsiCommand& command) {
    const uint8_t opcode = command.cdb[0];
    const unsigned occurrence = ++opcodeCounts_[opcode];
    const Fault* fault = FaultFor(opcode, occurrence);
    // Raised before the command has any effect. When the signal's handler returns, the command
    // continues and gets its usual outcome.
    for (const Fault& signal : config_.faults) {
        if (signal.kind == Fault::Kind::Signal && signal.opcode == opcode &&
            signal.occurrence == occurrence) {
            std::raise(signal.signal);
        }
    }

    // A burn takes its time whatever its outcome.
    if (burnWait_ && opcode == kWriteBuffer && (command.cdb[9] == 0x80 || command.cdb[9] == 0xA0)) {
        burnWait_();
    }

    CommandOutcome outcome;
    lastTransferredIn_.reset();
    // In this branch and the two after it no handler runs, so the memories, the burn state and the
    // becoming-ready count stay as they were.
    if (fault != nullptr && fault->kind == Fault::Kind::Sense) {
        outcome = CheckCondition(fault->key, fault->asc, fault->ascq);
    } else if (fault != nullptr && fault->kind == Fault::Kind::TransportFailure) {
        outcome.delivered = false;
        outcome.errorCode = kSimTransportFailure;
    } else if (fault != nullptr && fault->kind == Fault::Kind::Timeout) {
        outcome.delivered = false;
        outcome.errorCode = kSimTimeout;
    } else {
        // Data in fills the whole buffer unless the command says otherwise (INQUIRY).
        uint32_t transferred = static_cast<uint32_t>(command.data.size());
        outcome = command.cdb[0] == kInquiry ? Inquiry(command, transferred) : Dispatch(command);
        // The byte is inverted after the handler has run, so a READ BUFFER reply differs while the
        // download memory keeps the right value: 0x12 arrives as 0xED. An offset beyond the buffer
        // changes nothing.
        if (fault != nullptr && fault->kind == Fault::Kind::CorruptByte &&
            fault->corruptOffset < command.data.size()) {
            command.data[fault->corruptOffset] ^= 0xFF;
        }
        // The outcome stays as the handler gave it; only the count shrinks. With 10 bytes sent of
        // a 32-byte read, the fill below zeroes the other 22.
        if (fault != nullptr && fault->kind == Fault::Kind::ShortTransfer) {
            transferred = std::min(transferred, fault->transferred);
        }
        if (command.direction == DataDirection::In) {
            // What the drive did not send is not in the buffer.
            std::fill(command.data.begin() + transferred, command.data.end(), 0);
            lastTransferredIn_ = transferred;
        }
    }

    log_.push_back({command.cdb, command.direction, static_cast<uint32_t>(command.data.size()),
                    command.timeoutSeconds, outcome});
    return outcome;
}

// INQUIRY is handled in Execute, because it alone may transfer less than the buffer holds.
CommandOutcome SimDrive::Dispatch(const ScsiCommand& command) {
    switch (command.cdb[0]) {
        case kTestUnitReady:
            return config_.medium ? Good() : CheckCondition(0x02, 0x3A, 0x00);
        case kStartStopUnit:
            return Good();
        case kStopPlayScan:
            return StopPlayScan();
        case kReadCd:
            if (!config_.medium) return CheckCondition(0x02, 0x3A, 0x00);
            std::fill(command.data.begin(), command.data.end(), 0);
            return Good();
        case kWriteBuffer:
            return WriteBuffer(command);
        case kReadBuffer:
            return ReadBuffer(command);
        case kVendor:
            return Vendor(command);
        default:
            // Sense 05/20/00 is "invalid command operation code".
            return CheckCondition(0x05, 0x20, 0x00);
    }
}

// The standard answer is 96 bytes: a longer allocation gets those, a shorter one as many as fit.
CommandOutcome SimDrive::Inquiry(const ScsiCommand& command, uint32_t& transferred) {
    if (command.direction != DataDirection::In) return IllegalField();
    std::array<uint8_t, 96> reply{};
    reply[0] = config_.deviceType;  // 0x05: CD/DVD device
    reply[1] = 0x80;                // removable medium
    reply[3] = 0x02;
    // The additional length counts the bytes after this one: 96 - 5 = 91.
    reply[4] = static_cast<uint8_t>(reply.size() - 5);
    const std::string identity = text::LeftAligned(config_.vendor, 8) +
                                 text::LeftAligned(config_.product, 16) +
                                 text::LeftAligned(CurrentRevision(), 4);
    std::copy(identity.begin(), identity.end(), reply.begin() + 8);
    std::fill(command.data.begin(), command.data.end(), 0);
    // A 36-byte buffer gets everything up to the end of the revision, which occupies bytes 32 to
    // 35; a 128-byte one gets 96.
    transferred = static_cast<uint32_t>(std::min(reply.size(), command.data.size()));
    std::copy_n(reply.begin(), transferred, command.data.begin());
    return Good();
}

CommandOutcome SimDrive::StopPlayScan() {
    // With becomingReady at 3, the first three calls answer 02/04/01 and the fourth is good. The
    // count is not refilled.
    if (becomingReadyLeft_ > 0) {
        --becomingReadyLeft_;
        return CheckCondition(0x02, 0x04, 0x01);
    }
    return Good();
}

CommandOutcome SimDrive::WriteBuffer(const ScsiCommand& command) {
    const auto& cdb = command.cdb;
    if (cdb[1] != 0x05 || cdb[2] != 0x01) return IllegalField();
    const uint32_t offset = Field24(cdb, 3);
    const uint32_t length = Field24(cdb, 6);
    const uint8_t control = cdb[9];

    if (control == 0x80 || control == 0xA0) {
        if (command.direction != DataDirection::In || command.data.size() != 16)
            return IllegalField();
        flash_.CopyFrom(download_);
        std::fill(command.data.begin(), command.data.end(), 0);
        burned_ = true;
        lastBurnControl_ = control;
        critical_ = false;
        return Good();
    }
    // Must precede the general path, which would accept an empty block and replace the stored
    // profile with nothing.
    if (control == 0x7F && length == 0 && command.data.empty()) {
        critical_ = true;
        return Good();
    }
    if (control != 0x00 && control != 0x7F) return IllegalField();
    // The offset is tested first so that the subtraction cannot wrap. At offset 0xFFFF0 only 0x10
    // bytes remain, so a length of 0x20 is refused.
    if (command.direction != DataDirection::Out || command.data.size() != length ||
        offset > kDownloadMemorySize || length > kDownloadMemorySize - offset) {
        return IllegalField();
    }
    download_.Write(offset, command.data);
    // A profile block lands in the download memory like other data and is also kept on its own.
    if (control == 0x7F) {
        profile_.assign(command.data.begin(), command.data.end());
        profileOffset_ = offset;
    }
    return Good();
}

CommandOutcome SimDrive::ReadBuffer(const ScsiCommand& command) {
    const auto& cdb = command.cdb;
    if (cdb[1] != 0x01 || cdb[2] != 0x01) return IllegalField();
    const uint32_t offset = Field24(cdb, 3);
    const uint32_t length = Field24(cdb, 6);
    if (command.direction != DataDirection::In || command.data.size() != length ||
        offset > kDownloadMemorySize || length > kDownloadMemorySize - offset) {
        return IllegalField();
    }
    // Reads the download memory, not the flash.
    download_.Read(offset, command.data);
    return Good();
}

CommandOutcome SimDrive::Vendor(const ScsiCommand& command) {
    const auto& cdb = command.cdb;
    if (cdb[1] == 0x11) {  // read the flash-chip identity
        if (command.direction != DataDirection::In) return IllegalField();
        std::fill(command.data.begin(), command.data.end(), 0);
        std::copy_n(config_.flashId.begin(), std::min<std::size_t>(4, command.data.size()),
                    command.data.begin());
        return Good();
    }
    if (cdb[1] == 0x0A) {  // write one E2 byte
        // The address has its high byte first: 01 23 means 0x0123. A second write to it replaces
        // the first.
        e2_[static_cast<uint16_t>((cdb[7] << 8) | cdb[8])] = cdb[9];
        return Good();
    }
    return IllegalField();
}

}  // namespace fwpak::drive::sim
