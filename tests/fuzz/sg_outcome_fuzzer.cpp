// Fuzzes the classification of an SG_IO reply (what the kernel filled in) into the channel's
// outcome. The input gives the numbers and the sense bytes.
// Properties: a reply counts as delivered only when the call, the host adapter and the driver
// all succeeded and the device either completed the command or answered CHECK CONDITION with
// sense that says why; then the outcome carries its status and sense triple and no error code.
// Anything else is not delivered and carries a nonzero error code, so it can never pass for
// success.
#include <cstdint>

#include "drive/linux/SgOutcome.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

using namespace fwpak;
using namespace fwpak::drive::linuxos;
using fuzz::Require;

bool CompletedStatus(uint8_t status) {
    return status == drive::kStatusGood || status == drive::kStatusConditionMet ||
           status == drive::kStatusIntermediate || status == drive::kStatusIntermediateConditionMet;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::InputReader input({data, size});
    SgReply reply;
    const uint8_t call = input.Byte();
    reply.ioctlResult = (call & 0x80) ? -1 : 0;
    reply.ioctlErrno = call & 0x7F;
    reply.scsiStatus = input.Byte();
    reply.hostStatus = input.Word();
    reply.driverStatus = input.Word();
    reply.sense = input.Bytes(64);

    const drive::CommandOutcome outcome = ClassifySgReply(reply);
    if (!outcome.delivered) {
        Require(outcome.errorCode != 0, "a failure carries an error code");
        return 0;
    }
    Require(reply.ioctlResult >= 0, "delivered: the call succeeded");
    Require(reply.hostStatus == kHostOk, "delivered: the host adapter succeeded");
    const uint16_t driver = reply.driverStatus & kDriverStatusMask;
    Require(driver == kDriverOk || driver == kDriverSense, "delivered: the driver succeeded");
    Require(outcome.errorCode == 0, "delivered: no error code");
    Require(outcome.status == reply.scsiStatus, "delivered: the device's status");
    const bool emptySense = outcome.senseKeyByte == 0 && outcome.asc == 0 && outcome.ascq == 0;
    Require(CompletedStatus(reply.scsiStatus) || !emptySense,
            "a CHECK CONDITION counts only with sense that says why");
    const uint8_t responseCode = reply.sense.empty() ? 0 : reply.sense[0] & 0x7F;
    const auto at = [&](std::size_t i) -> uint8_t {
        return i < reply.sense.size() ? reply.sense[i] : 0;
    };
    if (responseCode == 0x72 || responseCode == 0x73) {
        Require(outcome.senseKeyByte == at(1) && outcome.asc == at(2) && outcome.ascq == at(3),
                "descriptor sense: bytes 1, 2, 3");
    } else if (responseCode == 0x70 || responseCode == 0x71) {
        // Bytes past the additional length (byte 7) were not sent.
        const std::size_t sent = 8u + at(7);
        const auto within = [&](std::size_t i) -> uint8_t { return i < sent ? at(i) : 0; };
        Require(outcome.senseKeyByte == at(2) && outcome.asc == within(12) &&
                    outcome.ascq == within(13),
                "fixed sense: bytes 2, 12, 13 within the additional length");
    } else {
        Require(emptySense, "an answer that is not sense data gives no reason");
    }
    return 0;
}
