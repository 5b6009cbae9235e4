/*
 * Turns the replies of both transports into one form of CommandOutcome, and error codes into kinds
 * and texts. A reply ends either in Delivered, with the target's status and sense, or in
 * NotDelivered, with a status and an error code. Some of those codes are built by adding status
 * bytes to a base constant. OwnErrorKind and OwnErrorText mask off the low 16 bits to find the
 * base again, so the packing and both decoders have to change together.
 */
#include "drive/windows/Outcome.h"

#include "common/TextFormat.h"
#include "drive/windows/AspiSrb.h"

namespace fwpak::drive::windows {

namespace {

// The sense fields and the delivered flag keep the values CommandOutcome starts with.
CommandOutcome NotDelivered(uint8_t status, uint32_t errorCode) {
    CommandOutcome outcome;
    outcome.status = status;
    outcome.errorCode = errorCode;
    return outcome;
}

// The error code is passed along even though the command got through, so callers must look at
// delivered, not at a zero code, to tell the two cases apart.
CommandOutcome Delivered(uint8_t status, const SenseHeader& sense, uint32_t errorCode) {
    CommandOutcome outcome;
    outcome.delivered = true;
    outcome.status = status;
    outcome.senseKeyByte = sense.keyByte;
    outcome.asc = sense.asc;
    outcome.ascq = sense.ascq;
    outcome.errorCode = errorCode;
    return outcome;
}

// Pending and completed requests have no case here because ClassifyAspiReply returns for both
// before it packs a status into a code.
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
    // When the control call itself failed, the reply's status and sense are not looked at; the
    // system's error code alone describes the failure.
    if (!reply.controlOk) return NotDelivered(kStatusGood, reply.lastError);
    const SenseHeader sense = NormalizeSense(reply.sense);
    if (ClassifyStatus(reply.scsiStatus, sense) == StatusMeaning::NotCarriedOut) {
        // The packed code takes the place of lastError, and OwnErrorText reads the status back
        // from its low byte.
        return NotDelivered(reply.scsiStatus, kScsiStatusError + reply.scsiStatus);
    }
    return Delivered(reply.scsiStatus, sense, reply.lastError);
}

CommandOutcome ClassifyAspiReply(const AspiReply& reply) {
    // This test has to come first: for a request given up at its time-out, AspiTransport fills in
    // only srbStatus and lastError, so the other fields say nothing about the device.
    if (reply.srbStatus == kSsPending) return NotDelivered(kStatusGood, kAspiTimedOut);
    const SenseHeader sense = NormalizeSense(reply.sense);
    // A request completed without error is the target's GOOD.
    if (reply.srbStatus == kSsComp) return Delivered(kStatusGood, sense, reply.lastError);
    // An error request whose adapter is fine carries the target's own answer: its status and
    // sense mean what they mean on every transport.
    const bool checkWithSense =
        reply.srbStatus == kSsErr && reply.haStat == 0 &&
        ClassifyStatus(reply.targStat, sense) == StatusMeaning::CheckConditionWithSense;
    if (checkWithSense) return Delivered(reply.targStat, sense, reply.lastError);
    // The request status goes into bits 8-15 and the adapter status into bits 0-7: 0x04 with 0x12
    // adds 0x0412 to the base. The target's status is not part of the code and travels in the
    // outcome's status field.
    return NotDelivered(reply.targStat,
                        kAspiStatusError + (uint32_t{reply.srbStatus} << 8) + reply.haStat);
}

ErrorKind OwnErrorKind(uint32_t errorCode) {
    // Another handle keeps the drive without sharing it (another Fwpak program's drive list or
    // flash, or any other program): the system refused the open and nothing was sent.
    constexpr uint32_t kSharingViolation = 32;  // ERROR_SHARING_VIOLATION
    constexpr uint32_t kLockViolation = 33;     // ERROR_LOCK_VIOLATION
    if (errorCode == kSharingViolation || errorCode == kLockViolation) return ErrorKind::InUse;
    // The time-out code is compared whole, before the switch, so its kind does not depend on what
    // its upper half matches.
    if (errorCode == kAspiTimedOut) return ErrorKind::Transport;
    switch (errorCode & 0xFFFF0000u) {
        case kScsiStatusError & 0xFFFF0000u:
            return ErrorKind::NoUsableSense;
        case kAspiStatusError & 0xFFFF0000u:
            return ErrorKind::Transport;
        default:
            return CommonErrorKind(errorCode);
    }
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
            // This undoes the packing of ClassifyAspiReply: a low half of 0x0412 gives status 0x04
            // and adapter status 0x12, so the text names the error, the adapter status and the
            // overrun or underrun.
            const auto status = static_cast<uint8_t>((errorCode >> 8) & 0xFF);
            std::string text =
                "ASPI status " + text::Hex(status, 2) + ": " + AspiStatusText(status);
            if (low != 0) text += ", host adapter status " + text::Hex(low, 2);
            if (low == kHaStatDataOverrunUnderrun) text += " (data overrun or underrun)";
            return text + ".";
        }
        default:
            // An empty text means the code is none of those this function words itself.
            return {};
    }
}

}  // namespace fwpak::drive::windows
