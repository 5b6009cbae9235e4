#include "drive/windows/Outcome.h"

#include "common/TextFormat.h"
#include "drive/windows/AspiSrb.h"

namespace fwpak::drive::windows {

namespace {

constexpr uint8_t kStatusConditionMet = 0x04;
constexpr uint8_t kStatusIntermediate = 0x10;
constexpr uint8_t kStatusIntermediateConditionMet = 0x14;
constexpr uint8_t kStatusCommandTerminated = 0x22;

uint8_t SenseByte(std::span<const uint8_t> sense, std::size_t index) {
    return index < sense.size() ? sense[index] : 0;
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
    outcome.status = status;
    outcome.errorCode = errorCode;
    return outcome;
}

CommandOutcome Delivered(uint8_t status, std::span<const uint8_t> sense, uint32_t errorCode) {
    CommandOutcome outcome;
    outcome.delivered = true;
    outcome.status = status;
    outcome.senseKeyByte = SenseByte(sense, 2);
    outcome.asc = SenseByte(sense, 12);
    outcome.ascq = SenseByte(sense, 13);
    outcome.errorCode = errorCode;
    return outcome;
}

bool SenseEmpty(std::span<const uint8_t> sense) {
    return SenseByte(sense, 2) == 0 && SenseByte(sense, 12) == 0 && SenseByte(sense, 13) == 0;
}

const char* AspiStatusText(uint8_t status) {
    switch (status) {
        case kSsAborted:
            return "the request was aborted";
        case kSsAbortFail:
            return "the request could not be aborted";
        case kSsErr:
            return "the command ended in an error";
        case kSsInvalidCmd:
            return "the library does not know the request";
        case kSsInvalidHa:
            return "no such host adapter";
        case kSsNoDevice:
            return "no device answers at this address";
        default:
            return "unknown request status";
    }
}

}  // namespace

CommandOutcome ClassifyPassThroughReply(const PassThroughReply& reply) {
    if (!reply.controlOk) return NotDelivered(kStatusGood, reply.lastError);
    const bool completed = CompletedStatus(reply.scsiStatus);
    const bool checkWithSense = CheckConditionStatus(reply.scsiStatus) && !SenseEmpty(reply.sense);
    if (!completed && !checkWithSense) {
        return NotDelivered(reply.scsiStatus, kScsiStatusError + reply.scsiStatus);
    }
    return Delivered(reply.scsiStatus, reply.sense, reply.lastError);
}

CommandOutcome ClassifyAspiReply(const AspiReply& reply) {
    if (reply.srbStatus == kSsPending) return NotDelivered(kSsPending, kAspiTimedOut);
    if (reply.srbStatus == kSsComp) return Delivered(kSsComp, reply.sense, reply.lastError);
    const bool checkWithKey = reply.srbStatus == kSsErr && reply.haStat == 0 &&
                              CheckConditionStatus(reply.targStat) &&
                              SenseByte(reply.sense, 2) != 0;
    if (checkWithKey) return Delivered(reply.srbStatus, reply.sense, reply.lastError);
    return NotDelivered(reply.srbStatus,
                        kAspiStatusError + (uint32_t{reply.srbStatus} << 8) + reply.haStat);
}

std::string OwnErrorText(uint32_t errorCode) {
    if (errorCode == kErrorLengthBeyondBuffer) {
        return "The transfer is longer than the data buffer; the command was not sent.";
    }
    if (errorCode == kErrorDeviceNotOpen) return "The drive is not open.";
    if (errorCode == kAspiTimedOut) {
        return "The drive did not answer within the time-out; the request was aborted.";
    }
    const uint32_t low = errorCode & 0xFF;
    switch (errorCode & 0xFFFF0000u) {
        case kScsiStatusError & 0xFFFF0000u:
            return "The drive did not carry out the command: status " + text::Hex(low, 2) + ".";
        case kAspiStatusError & 0xFFFF0000u: {
            const auto status = static_cast<uint8_t>((errorCode >> 8) & 0xFF);
            std::string text =
                "ASPI status " + text::Hex(status, 2) + ": " + AspiStatusText(status);
            if (low != 0) text += ", host adapter status " + text::Hex(low, 2);
            return text + ".";
        }
        default:
            return {};
    }
}

}  // namespace fwpak::drive::windows
