#include "drive/linux/SgOutcome.h"

namespace fwpak::drive::linuxos {

namespace {

constexpr uint8_t kSenseResponseCodeMask = 0x7F;
constexpr uint8_t kDescriptorSenseCurrent = 0x72;
constexpr uint8_t kDescriptorSenseDeferred = 0x73;

uint8_t SenseByte(std::span<const uint8_t> sense, std::size_t index) {
    return index < sense.size() ? sense[index] : 0;
}

struct SenseTriple {
    uint8_t keyByte = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
    bool Empty() const { return keyByte == 0 && asc == 0 && ascq == 0; }
};

// Fixed format keeps the whole of byte 2 (filemark, end-of-medium and incorrect-length bits
// included), as the channel's callers expect.
SenseTriple ReadSense(std::span<const uint8_t> sense) {
    const uint8_t responseCode = SenseByte(sense, 0) & kSenseResponseCodeMask;
    if (responseCode == kDescriptorSenseCurrent || responseCode == kDescriptorSenseDeferred) {
        return {SenseByte(sense, 1), SenseByte(sense, 2), SenseByte(sense, 3)};
    }
    return {SenseByte(sense, 2), SenseByte(sense, 12), SenseByte(sense, 13)};
}

// Statuses with which the device carried the command out.
bool CompletedStatus(uint8_t status) {
    return status == kStatusGood || status == kStatusConditionMet ||
           status == kStatusIntermediate || status == kStatusIntermediateConditionMet;
}

bool CheckConditionStatus(uint8_t status) {
    return status == kStatusCheckCondition || status == kStatusCommandTerminated;
}

CommandOutcome NotDelivered(uint8_t status, uint32_t errorCode) {
    CommandOutcome outcome;
    outcome.delivered = false;
    outcome.status = status;
    outcome.errorCode = errorCode;
    return outcome;
}

}  // namespace

CommandOutcome ClassifySgReply(const SgReply& reply) {
    if (reply.ioctlResult < 0) {
        // A failed call with no errno still must not read as success.
        constexpr int kIoError = 5;
        return NotDelivered(kStatusGood, static_cast<uint32_t>(
                                             reply.ioctlErrno != 0 ? reply.ioctlErrno : kIoError));
    }
    if (reply.hostStatus != kHostOk) {
        return NotDelivered(reply.scsiStatus, kHostStatusError + (reply.hostStatus & 0xFF));
    }
    const uint16_t driver = reply.driverStatus & kDriverStatusMask;
    if (driver != kDriverOk && driver != kDriverSense) {
        return NotDelivered(reply.scsiStatus, kDriverStatusError + (reply.driverStatus & 0xFF));
    }

    const SenseTriple triple = ReadSense(reply.sense);
    const bool completed = CompletedStatus(reply.scsiStatus);
    const bool checkWithSense = CheckConditionStatus(reply.scsiStatus) && !triple.Empty();
    if (!completed && !checkWithSense) {
        return NotDelivered(reply.scsiStatus, kScsiStatusError + reply.scsiStatus);
    }

    CommandOutcome outcome;
    outcome.delivered = true;
    outcome.status = reply.scsiStatus;
    outcome.senseKeyByte = triple.keyByte;
    outcome.asc = triple.asc;
    outcome.ascq = triple.ascq;
    outcome.errorCode = 0;
    return outcome;
}

}  // namespace fwpak::drive::linuxos
