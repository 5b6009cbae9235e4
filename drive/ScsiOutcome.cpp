#include "drive/ScsiOutcome.h"

#include <algorithm>

namespace fwpak::drive {

namespace {

// Byte 0's low seven bits: the response code. Bit 7 (the information field is valid) says
// nothing about the format.
constexpr uint8_t kSenseResponseCodeMask = 0x7F;
constexpr uint8_t kFixedSenseCurrent = 0x70;
constexpr uint8_t kFixedSenseDeferred = 0x71;
constexpr uint8_t kDescriptorSenseCurrent = 0x72;
constexpr uint8_t kDescriptorSenseDeferred = 0x73;
// Fixed format: byte 7 counts the bytes that follow it; the code and qualifier lie at 12 and 13.
constexpr std::size_t kFixedAdditionalLengthAt = 7;
constexpr std::size_t kFixedHeaderLength = 8;
constexpr std::size_t kFixedAscAt = 12;
constexpr std::size_t kFixedAscqAt = 13;

uint8_t SenseByte(std::span<const uint8_t> sense, std::size_t index) {
    return index < sense.size() ? sense[index] : 0;
}

// Statuses with which the device carried the command out.
bool CarriedOut(uint8_t status) {
    return status == kStatusGood || status == kStatusConditionMet ||
           status == kStatusIntermediate || status == kStatusIntermediateConditionMet;
}

bool CheckConditionStatus(uint8_t status) {
    return status == kStatusCheckCondition || status == kStatusCommandTerminated;
}

}  // namespace

SenseHeader NormalizeSense(std::span<const uint8_t> sense) {
    const uint8_t responseCode = SenseByte(sense, 0) & kSenseResponseCodeMask;
    if (responseCode == kDescriptorSenseCurrent || responseCode == kDescriptorSenseDeferred) {
        return {SenseByte(sense, 1), SenseByte(sense, 2), SenseByte(sense, 3)};
    }
    if (responseCode != kFixedSenseCurrent && responseCode != kFixedSenseDeferred) return {};
    // Bytes past the additional length are not part of this answer, whatever the buffer holds.
    const std::size_t valid =
        std::min(sense.size(), kFixedHeaderLength + SenseByte(sense, kFixedAdditionalLengthAt));
    const auto sent = sense.first(valid);
    return {SenseByte(sent, 2), SenseByte(sent, kFixedAscAt), SenseByte(sent, kFixedAscqAt)};
}

StatusMeaning ClassifyStatus(uint8_t status, const SenseHeader& sense) {
    if (CarriedOut(status)) return StatusMeaning::Completed;
    if (CheckConditionStatus(status) && !sense.Empty()) {
        return StatusMeaning::CheckConditionWithSense;
    }
    return StatusMeaning::NotCarriedOut;
}

}  // namespace fwpak::drive
