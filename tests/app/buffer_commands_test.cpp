/*
 * Checks the buffer and E2 operations of the form against a simulated drive. Each test builds a
 * FlashFixture, calls the operation directly without a click, and then compares three records: the
 * commands in the drive's log, the messages shown and the memory the simulator keeps. Faults are
 * planted in the FlashSetup before the fixture is built from it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/FlashFixture.h"

namespace fwpak::test {
namespace {

using Cdb = std::array<uint8_t, 12>;
using drive::DataDirection;

// Each byte is seven more than the one before, modulo 256, so with seed 3 it runs 3, 10, 17. A
// shifted or swapped byte therefore shows in a comparison.
std::vector<uint8_t> Pattern(std::size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

TEST(BufferCommands, SendTheBlocksByteForByte) {
    struct Case {
        const char* name;
        std::function<bool(app::TFlashForm&)> call;
        Cdb cdb;
        DataDirection direction;
        uint32_t length;
    };
    const auto data = Pattern(16384, 3);
    // In the command bytes, 3 to 5 carry the offset and 6 to 8 the length, high byte first, and
    // byte 9 the last argument. So offset 0x80000 gives 08 00 00 and 16384 bytes give 00 40 00.
    // The length 0x1000123 keeps its low 24 bits, 00 01 23. Both burns are sent as 16-byte reads,
    // whatever length their command bytes name.
    const Case cases[] = {
        {"data block",
         [&](auto& f) { return f.WriteBuffer(0x80000, data, 16384, 0x00); },
         {0x3B, 0x05, 0x01, 0x08, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00},
         DataDirection::Out,
         16384},
        {"empty data block",
         [&](auto& f) { return f.WriteBuffer(0x4000, {}, 0, 0x00); },
         {0x3B, 0x05, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         DataDirection::Out,
         0},
        {"wide offset keeps its low 24 bits",
         [&](auto& f) { return f.WriteBuffer(0x12080010, data, 0x10, 0x00); },
         {0x3B, 0x05, 0x01, 0x08, 0x00, 0x10, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00},
         DataDirection::Out,
         16},
        {"burn",
         [&](auto& f) { return f.WriteBuffer(0, {}, 0, 0x80); },
         {0x3B, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00},
         DataDirection::In,
         16},
        {"burn all, length only in the block",
         [&](auto& f) { return f.WriteBuffer(0, {}, 0x1000123, 0xA0); },
         {0x3B, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x23, 0xA0, 0x00, 0x00},
         DataDirection::In,
         16},
        {"read block",
         [&](auto& f) {
             std::vector<uint8_t> into(16384);
             return f.ReadBuffer(0x7C000, into, 16384);
         },
         {0x3C, 0x01, 0x01, 0x07, 0xC0, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00},
         DataDirection::In,
         16384},
        {"entry critical",
         [&](auto& f) { return f.EntryCritical(); },
         {0x3B, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x00, 0x00},
         DataDirection::In,
         0},
    };
    for (const Case& c : cases) {
        // A new fixture for each case starts with an empty log, so the one entry found is the
        // command of this call.
        FlashFixture fixture;
        EXPECT_TRUE(c.call(fixture.Form())) << c.name;
        // Must be an assertion that ends the test, because the next line takes the first log
        // entry.
        ASSERT_EQ(fixture.Drive().Log().size(), 1u) << c.name;
        const auto& sent = fixture.Drive().Log()[0];
        EXPECT_EQ(sent.cdb, c.cdb) << c.name;
        EXPECT_EQ(sent.direction, c.direction) << c.name;
        EXPECT_EQ(sent.length, c.length) << c.name;
        // A successful operation shows no message.
        EXPECT_TRUE(fixture.backend.shown.empty()) << c.name;
    }
}

TEST(BufferCommands, WrittenBlockIsReadBackFromTheDownloadMemory) {
    FlashFixture fixture;
    auto& form = fixture.Form();
    const auto data = Pattern(16384, 9);
    ASSERT_TRUE(form.WriteBuffer(0x8000, data, 16384, 0x00));
    // Looks into the simulated memory before reading back. If writing and reading shared the same
    // wrong offset, the round trip alone would still pass.
    EXPECT_TRUE(fixture.Drive().DownloadMemory().Holds(0x8000, data));

    std::vector<uint8_t> back(16384);
    ASSERT_TRUE(form.ReadBuffer(0x8000, back, 16384));
    EXPECT_EQ(back, data);
}

// Every operation names its command, followed by the sense text; a command that never reached
// the drive fails even though its sense triple reads 0 0 0.
TEST(BufferCommands, FailureShowsThePrefixAndTheSenseText) {
    struct Operation {
        const char* prefix;
        uint8_t opcode;
        std::function<bool(app::TFlashForm&)> call;
    };
    const std::vector<uint8_t> data(64, 0x5A);
    const Operation operations[] = {
        {"Write Buffer> ", 0x3B, [&](auto& f) { return f.WriteBuffer(0, data, 64, 0x00); }},
        {"Write Buffer> ", 0x3B, [&](auto& f) { return f.WriteBuffer(0, {}, 0, 0x80); }},
        {"Read Buffer> ", 0x3C,
         [&](auto& f) {
             std::vector<uint8_t> into(64);
             return f.ReadBuffer(0, into, 64);
         }},
        {"Entry critical> ", 0x3B, [&](auto& f) { return f.EntryCritical(); }},
        {"Write E2> ", 0xDF, [&](auto& f) { return f.WriteE2(data, 0x10, 1); }},
    };
    struct Failure {
        drive::sim::Fault fault;
        const char* senseText;
    };
    // The opcode 0 in these faults is filled in from the operation below. The two failures with
    // sense 00 00 00 differ in the last number of the text, 0005 against 006E, so the message
    // still tells them apart.
    const Failure failures[] = {
        {{0, 1, drive::sim::Fault::Kind::Sense, 0x03, 0x0C, 0x00, 0}, "03 0C 00. 02, 0000"},
        {{0, 1, drive::sim::Fault::Kind::TransportFailure, 0, 0, 0, 0}, "00 00 00. 00, 0005"},
        {{0, 1, drive::sim::Fault::Kind::Timeout, 0, 0, 0, 0}, "00 00 00. 00, 006E"},
    };
    for (const Operation& op : operations) {
        for (const Failure& failure : failures) {
            FlashSetup setup;
            setup.drive.faults = {failure.fault};
            // Ties the fault to the command under test; the 1 after the opcode makes the first
            // such command fail.
            setup.drive.faults[0].opcode = op.opcode;
            FlashFixture fixture(setup);
            EXPECT_FALSE(op.call(fixture.Form())) << op.prefix << failure.senseText;
            // Comparing the whole list also proves that the failure is reported once and not a
            // second time by a caller.
            EXPECT_EQ(fixture.Messages(),
                      std::vector<std::string>{std::string(op.prefix) + failure.senseText});
            // A failed command is not sent again.
            EXPECT_EQ(fixture.Drive().Log().size(), 1u);
        }
    }
}

TEST(BufferCommands, FailedReadLeavesTheDestinationAlone) {
    FlashSetup setup;
    setup.drive.faults = {{0x3C, 1, drive::sim::Fault::Kind::Sense, 0x03, 0x11, 0x00, 0}};
    FlashFixture fixture(setup);
    // The filler 0xEE would be overwritten if the operation copied the data buffer out before
    // checking the outcome.
    std::vector<uint8_t> into(100, 0xEE);
    EXPECT_FALSE(fixture.Form().ReadBuffer(0, into, 100));
    EXPECT_EQ(into, std::vector<uint8_t>(100, 0xEE));
}

// A transfer that does not fit the data buffer or the caller's bytes is never sent, and nothing
// is copied past either.
TEST(BufferCommands, TransfersBeyondTheBuffersAreRefusedUnsent) {
    struct Case {
        std::function<bool(app::TFlashForm&)> call;
        std::string message;
    };
    // Each case goes one byte past a single limit. The 20000 bytes are larger than the data
    // buffer, so that 16385 breaks the buffer's limit of 16384 and not the caller's; 51 of 50 and
    // 101 of 100 break the caller's limit while the data buffer has ample room.
    const std::vector<uint8_t> big(20000, 1);
    const std::vector<uint8_t> small(50, 2);
    std::vector<uint8_t> destination(100, 0xEE);
    const Case cases[] = {
        {[&](auto& f) { return f.WriteBuffer(0, big, 16385, 0x00); },
         "Write Buffer> a transfer of 16385 bytes is refused: the data buffer holds 16384."},
        {[&](auto& f) { return f.WriteBuffer(0, small, 51, 0x00); },
         "Write Buffer> a transfer of 51 bytes is refused: the data given holds 50."},
        {[&](auto& f) { return f.ReadBuffer(0, destination, 101); },
         "Read Buffer> a transfer of 101 bytes is refused: the destination holds 100."},
        {[&](auto& f) {
             std::vector<uint8_t> into(20000);
             return f.ReadBuffer(0, into, 16385);
         },
         "Read Buffer> a transfer of 16385 bytes is refused: the data buffer holds 16384."},
        {[&](auto& f) { return f.WriteE2(small, 0, 51); },
         "Write E2> a transfer of 51 bytes is refused: the data given holds 50."},
    };
    for (const Case& c : cases) {
        FlashFixture fixture;
        EXPECT_FALSE(c.call(fixture.Form())) << c.message;
        EXPECT_TRUE(fixture.Drive().Log().empty()) << c.message;
        EXPECT_EQ(fixture.Messages(), std::vector<std::string>{c.message});
    }
    // The destination outlives the loop so that it can be checked here, after the refused read of
    // 101 bytes.
    EXPECT_EQ(destination, std::vector<uint8_t>(100, 0xEE));
}

TEST(BufferCommands, WriteE2SendsOneCommandPerByteAndWrapsTheAddress) {
    FlashFixture fixture;
    const std::vector<uint8_t> data{0x11, 0x22};
    // A count of zero succeeds without sending a command.
    EXPECT_TRUE(fixture.Form().WriteE2(data, 0xFFFF, 0));
    EXPECT_TRUE(fixture.Drive().Log().empty());

    EXPECT_TRUE(fixture.Form().WriteE2(data, 0xFFFF, 2));
    const auto& log = fixture.Drive().Log();
    ASSERT_EQ(log.size(), 2u);
    // Bytes 7 and 8 hold the address and byte 9 the value. The address after 0xFFFF is 0x0000, so
    // the second value, 0x22, lands at the start of the memory.
    EXPECT_EQ(log[0].cdb, (Cdb{0xDF, 0x0A, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x11, 0, 0}));
    EXPECT_EQ(log[1].cdb, (Cdb{0xDF, 0x0A, 0, 0, 0, 0, 0, 0x00, 0x00, 0x22, 0, 0}));
    // The value travels in the command bytes, so there is no data transfer: the length is 0.
    EXPECT_EQ(log[1].direction, DataDirection::In);
    EXPECT_EQ(log[1].length, 0u);
    EXPECT_EQ(fixture.Drive().E2Byte(0xFFFF), 0x11);
    EXPECT_EQ(fixture.Drive().E2Byte(0x0000), 0x22);
}

TEST(BufferCommands, WriteE2StopsAtTheFirstFailureKeepingEarlierBytes) {
    FlashSetup setup;
    // The 3 makes the third E2 command fail: the values 1 and 2 are stored, 3 is not, and 4 and 5
    // are never sent.
    setup.drive.faults = {{0xDF, 3, drive::sim::Fault::Kind::Sense, 0x05, 0x24, 0x00, 0}};
    FlashFixture fixture(setup);
    const std::vector<uint8_t> data{1, 2, 3, 4, 5};
    EXPECT_FALSE(fixture.Form().WriteE2(data, 0x100, 5));
    EXPECT_EQ(fixture.Drive().Log().size(), 3u);
    EXPECT_EQ(fixture.Drive().E2Byte(0x100), 1);
    EXPECT_EQ(fixture.Drive().E2Byte(0x101), 2);
    // Still the simulator's initial value, since the failing command stored nothing.
    EXPECT_EQ(fixture.Drive().E2Byte(0x102), 0);
    EXPECT_EQ(fixture.Messages(), std::vector<std::string>{"Write E2> 05 24 00. 02, 0000"});
}

}  // namespace
}  // namespace fwpak::test
