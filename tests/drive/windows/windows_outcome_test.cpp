// How the Windows transports judge a pass-through or ASPI request's end, and the walk over the
// system's list of drive roots: pure functions, tested on every build machine.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "drive/windows/DriveRoots.h"
#include "drive/windows/Outcome.h"

namespace fwpak::drive::windows {
namespace {

std::array<uint8_t, 24> Sense(uint8_t key, uint8_t asc, uint8_t ascq) {
    std::array<uint8_t, 24> sense{};
    sense[0] = 0x70;
    sense[2] = key;
    sense[7] = 10;  // additional length: bytes 8-17
    sense[12] = asc;
    sense[13] = ascq;
    return sense;
}

// Descriptor-format sense, as newer drives and bridges return it: key, code and qualifier in
// bytes 1, 2 and 3; a reader of fixed format alone would see 0 0 0 and no reason.
std::array<uint8_t, 24> DescriptorSense(uint8_t key, uint8_t asc, uint8_t ascq) {
    std::array<uint8_t, 24> sense{};
    sense[0] = 0x72;
    sense[1] = key;
    sense[2] = asc;
    sense[3] = ascq;
    return sense;
}

struct PassThroughCase {
    const char* name;
    bool controlOk;
    uint32_t lastError;
    uint8_t status;
    std::array<uint8_t, 24> sense;
    bool delivered;
    uint8_t key, asc, ascq;
    uint32_t errorCode;
};

TEST(PassThroughOutcomeTest, CallThenStatusThenSense) {
    const PassThroughCase cases[] = {
        {"clean", true, 0, 0x00, {}, true, 0, 0, 0, 0},
        {"call failed, sense ignored", false, 50, 0x02, Sense(5, 0x24, 0), false, 0, 0, 0, 50},
        {"check condition with sense", true, 0, 0x02, Sense(2, 4, 1), true, 2, 4, 1, 0},
        {"whole key byte kept", true, 0, 0x02, Sense(0x25, 0, 0), true, 0x25, 0, 0, 0},
        {"check condition without sense", true, 0, 0x02, {}, false, 0, 0, 0, kScsiStatusError + 2},
        {"busy", true, 0, 0x08, {}, false, 0, 0, 0, kScsiStatusError + 8},
        {"last error kept on a delivered command", true, 87, 0x02, Sense(3, 0x11, 0), true, 3, 0x11,
         0, 87},
        {"descriptor sense", true, 0, 0x02, DescriptorSense(3, 0x0C, 0), true, 3, 0x0C, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandOutcome outcome =
            ClassifyPassThroughReply({c.controlOk, c.lastError, c.status, c.sense});
        EXPECT_EQ(outcome.delivered, c.delivered);
        EXPECT_EQ(outcome.senseKeyByte, c.key);
        EXPECT_EQ(outcome.asc, c.asc);
        EXPECT_EQ(outcome.ascq, c.ascq);
        EXPECT_EQ(outcome.errorCode, c.errorCode);
    }
}

struct AspiCase {
    const char* name;
    uint8_t srbStatus, haStat, targStat;
    std::array<uint8_t, 24> sense;
    bool delivered;
    uint8_t status;  // the SCSI status the outcome carries
    uint8_t key;
    uint32_t errorCode;
};

// The outcome's status is the target's SCSI status, as on every transport; the request's own
// status decides only whether the command was delivered, and lives on in the error code.
TEST(AspiOutcomeTest, PendingThenStatusThenSense) {
    const AspiCase cases[] = {
        {"completed", 0x01, 0, 0, {}, true, 0x00, 0, 0},
        {"still pending at the time-out", 0x00, 0, 0, {}, false, 0x00, 0, kAspiTimedOut},
        {"error with check condition", 0x04, 0, 0x02, Sense(5, 0x24, 0), true, 0x02, 5, 0},
        // Read as every transport reads it: usable sense, so the target's answer is shown (the
        // status CHECK CONDITION still keeps it from passing for success).
        {"error with check condition, key 0 and a code", 0x04, 0, 0x02, Sense(0, 0x5D, 0), true,
         0x02, 0, 0},
        {"error with check condition, no sense",
         0x04,
         0,
         0x02,
         {},
         false,
         0x02,
         0,
         kAspiStatusError + 0x0400},
        {"error with check condition, descriptor sense", 0x04, 0, 0x02, DescriptorSense(4, 0x44, 0),
         true, 0x02, 4, 0},
        {"error, target busy", 0x04, 0, 0x08, {}, false, 0x08, 0, kAspiStatusError + 0x0400},
        {"host adapter error", 0x04, 0x11, 0, {}, false, 0x00, 0, kAspiStatusError + 0x0411},
        {"data overrun or underrun", 0x04, 0x12, 0, {}, false, 0x00, 0, kAspiStatusError + 0x0412},
        {"no device", 0x82, 0, 0, {}, false, 0x00, 0, kAspiStatusError + 0x8200},
        {"aborted", 0x02, 0, 0, Sense(5, 0, 0), false, 0x00, 0, kAspiStatusError + 0x0200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandOutcome outcome =
            ClassifyAspiReply({c.srbStatus, c.haStat, c.targStat, 0, c.sense});
        EXPECT_EQ(outcome.delivered, c.delivered);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.senseKeyByte, c.key);
        EXPECT_EQ(outcome.errorCode, c.errorCode);
        if (!c.delivered) {
            EXPECT_FALSE(OwnErrorText(outcome.errorCode).empty());
        }
    }
    // A host adapter that saw less (or more) data than asked for says so in words.
    EXPECT_EQ(OwnErrorText(kAspiStatusError + 0x0412),
              "ASPI status 04: the command ended in an error, host adapter status 12 (data "
              "overrun or underrun).");
}

// The same meanings as on Linux, under this system's numbers.
TEST(OwnErrorKindTest, SaysWhatEachCodeStandsFor) {
    const std::pair<uint32_t, ErrorKind> cases[] = {
        {0, ErrorKind::None},
        {5, ErrorKind::System},    // access denied
        {170, ErrorKind::System},  // the device is busy
        {32, ErrorKind::InUse},    // another handle does not share the drive
        {33, ErrorKind::InUse},    // another process has locked the volume
        {kScsiStatusError + 0x08, ErrorKind::NoUsableSense},
        {kScsiStatusError + 0x02, ErrorKind::NoUsableSense},
        {kAspiStatusError + (0x04u << 8) + 0x11, ErrorKind::Transport},
        {kAspiTimedOut, ErrorKind::Transport},
        {kErrorLengthBeyondBuffer, ErrorKind::Channel},
        {kErrorDeviceNotOpen, ErrorKind::Channel},
    };
    for (const auto& [code, kind] : cases) EXPECT_EQ(OwnErrorKind(code), kind) << code;
}

TEST(DriveRootsTest, WalksRootByRootToTheEmptyString) {
    using namespace std::string_literals;
    EXPECT_EQ(WalkDriveRoots("C:\\\0D:\\\0\0"s), (std::vector<std::string>{"C:\\", "D:\\"}));
    EXPECT_TRUE(WalkDriveRoots(""s).empty());
    EXPECT_TRUE(WalkDriveRoots("\0"s).empty());
    // Any number of drives: the whole alphabet is 104 characters and one more zero.
    std::string all;
    for (char letter = 'A'; letter <= 'Z'; ++letter) all += std::string(1, letter) + ":\\" + '\0';
    const auto roots = WalkDriveRoots(all + '\0');
    ASSERT_EQ(roots.size(), 26u);
    EXPECT_EQ(roots.back(), "Z:\\");
    // A list cut short ends the walk at its end.
    EXPECT_EQ(WalkDriveRoots("C:\\\0D:"s).back(), "D:");
}

}  // namespace
}  // namespace fwpak::drive::windows
