// The sense normaliser: which bytes of a device's sense answer make the key, code and qualifier.
#include <gtest/gtest.h>

#include <vector>

#include "drive/ScsiOutcome.h"

namespace fwpak::drive {
namespace {

// Fixed-format sense with the given response code and additional length, key byte 2, ASC and
// ASCQ at 12 and 13, in a buffer of `size` bytes.
std::vector<uint8_t> Fixed(uint8_t responseCode, uint8_t additionalLength, std::size_t size = 18) {
    std::vector<uint8_t> sense(size, 0);
    sense[0] = responseCode;
    if (size > 2) sense[2] = 0x03;
    if (size > 7) sense[7] = additionalLength;
    if (size > 12) sense[12] = 0x0C;
    if (size > 13) sense[13] = 0x01;
    return sense;
}

TEST(NormalizeSense, ReadsOnlyRealSenseAndOnlyWithinItsLength) {
    struct Case {
        const char* name;
        std::vector<uint8_t> sense;
        SenseHeader expected;
    };
    const Case cases[] = {
        {"fixed, current", Fixed(0x70, 10), {0x03, 0x0C, 0x01}},
        {"fixed, deferred", Fixed(0x71, 10), {0x03, 0x0C, 0x01}},
        {"fixed, information valid bit set", Fixed(0xF0, 10), {0x03, 0x0C, 0x01}},
        {"fixed, key byte taken whole",
         [] {
             auto sense = Fixed(0x70, 10);
             sense[2] = 0x25;
             return sense;
         }(),
         {0x25, 0x0C, 0x01}},
        // The additional length decides what was sent, not the buffer's size.
        {"fixed, length reaches ASC only", Fixed(0x70, 5), {0x03, 0x0C, 0x00}},
        {"fixed, length ends before ASC", Fixed(0x70, 4), {0x03, 0x00, 0x00}},
        {"fixed, no additional bytes", Fixed(0x70, 0), {0x03, 0x00, 0x00}},
        {"fixed, buffer shorter than the length", Fixed(0x70, 10, 13), {0x03, 0x0C, 0x00}},
        {"fixed, three bytes", Fixed(0x70, 0, 3), {0x03, 0x00, 0x00}},
        {"descriptor, current", {0x72, 0x05, 0x24, 0x00, 0, 0, 0, 0}, {0x05, 0x24, 0x00}},
        {"descriptor, deferred", {0x73, 0x04, 0x44, 0x00, 0, 0, 0, 0}, {0x04, 0x44, 0x00}},
        {"descriptor, cut short", {0x72, 0x02}, {0x02, 0x00, 0x00}},
        // Anything else is not sense data: nothing of it may read as a reason.
        {"response code 00", Fixed(0x00, 10), {0, 0, 0}},
        {"response code 7F (vendor)", Fixed(0x7F, 10), {0, 0, 0}},
        {"response code 74", Fixed(0x74, 10), {0, 0, 0}},
        {"empty", {}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const SenseHeader got = NormalizeSense(c.sense);
        EXPECT_EQ(got.keyByte, c.expected.keyByte) << c.name;
        EXPECT_EQ(got.asc, c.expected.asc) << c.name;
        EXPECT_EQ(got.ascq, c.expected.ascq) << c.name;
    }
}

// A CHECK CONDITION whose answer is not sense data has no reason: the command did not complete.
TEST(NormalizeSense, CheckConditionWithoutRealSenseIsNotCarriedOut) {
    EXPECT_EQ(ClassifyStatus(kStatusCheckCondition, NormalizeSense(Fixed(0x00, 10))),
              StatusMeaning::NotCarriedOut);
    EXPECT_EQ(ClassifyStatus(kStatusCheckCondition, NormalizeSense(Fixed(0x70, 10))),
              StatusMeaning::CheckConditionWithSense);
}

}  // namespace
}  // namespace fwpak::drive
