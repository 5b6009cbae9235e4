/*
 * Judges a finished request from the outside in, ioctl, host adapter, driver, then device, and
 * stops at the first failure, because the inner numbers say little once an outer layer has failed.
 * Each failure leaves through NotDelivered with a code whose family SgErrorKind can recognise
 * later.
 */
#include "drive/linux/SgOutcome.h"

namespace fwpak::drive::linuxos {

namespace {

CommandOutcome NotDelivered(uint8_t status, uint32_t errorCode) {
    CommandOutcome outcome;
    outcome.delivered = false;
    outcome.status = status;
    outcome.errorCode = errorCode;
    return outcome;
}

}  // namespace

ErrorKind SgErrorKind(uint32_t errorCode) {
    // 0x1003 becomes 0x1000, a host error; errno values match no family and go on to
    // CommonErrorKind.
    const uint32_t family = errorCode & ~0xFFu;
    if (family == kHostStatusError || family == kDriverStatusError) return ErrorKind::Transport;
    if (family == kScsiStatusError) return ErrorKind::NoUsableSense;
    return CommonErrorKind(errorCode);
}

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
    // kDriverSense only announces sense bytes, so it passes on to the sense check below, as does
    // 0x18, which masks to 0x08.
    if (driver != kDriverOk && driver != kDriverSense) {
        // The code keeps the full low byte, including bits the test above ignored.
        return NotDelivered(reply.scsiStatus, kDriverStatusError + (reply.driverStatus & 0xFF));
    }

    const SenseHeader triple = NormalizeSense(reply.sense);
    if (ClassifyStatus(reply.scsiStatus, triple) == StatusMeaning::NotCarriedOut) {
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
