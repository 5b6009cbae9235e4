#include "drive/ScsiOutcome.h"

namespace fwpak::drive {

namespace {

constexpr uint8_t kSenseResponseCodeMask = 0x7F;
constexpr uint8_t kDescriptorSenseCurrent = 0x72;
constexpr uint8_t kDescriptorSenseDeferred = 0x73;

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
    return {SenseByte(sense, 2), SenseByte(sense, 12), SenseByte(sense, 13)};
}

StatusMeaning ClassifyStatus(uint8_t status, const SenseHeader& sense) {
    if (CarriedOut(status)) return StatusMeaning::Completed;
    if (CheckConditionStatus(status) && !sense.Empty()) {
        return StatusMeaning::CheckConditionWithSense;
    }
    return StatusMeaning::NotCarriedOut;
}

}  // namespace fwpak::drive
