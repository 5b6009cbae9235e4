/*
 * Sends raw 12-byte command blocks to simulated drives and checks the sense they answer, the
 * memory they hold and the faults they play out. Commands pass through Send, which runs them on
 * the drive and leaves data coming in in the caller's buffer; Of picks the sense triple out of the
 * outcome for comparison. Data written goes to the download memory first, and a separate burn
 * command carries it to the flash memory. Each test builds its own drives, but within a test the
 * order of commands matters, because memory contents and the count of commands per opcode carry
 * over from one to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "drive/sim/SimDrive.h"
#include "support/FormFixture.h"

namespace fwpak::drive::sim {
namespace {

using drive::DataDirection;

// The answer to an inbound command is read from `data` after the call although nothing is copied
// back here, so the command works on the caller's own buffer. That buffer's size is the transfer
// size: a command without data passes an empty vector.
drive::CommandOutcome Send(SimDrive& drive, std::array<uint8_t, 12> cdb, DataDirection direction,
                           std::vector<uint8_t>& data) {
    drive::ScsiCommand command;
    command.cdb = cdb;
    command.direction = direction;
    command.data = data;
    return drive.Execute(command);
}

// The defaulted comparison lets a test check key, ASC and ASCQ in one EXPECT_EQ. All three being
// zero stands for a command that ended without sense.
struct Sense {
    uint8_t key, asc, ascq;
    bool operator==(const Sense&) const = default;
};
Sense Of(const drive::CommandOutcome& o) {
    return {o.senseKeyByte, o.asc, o.ascq};
}

TEST(SimDrive, AnswersIllegalRequestsAsADriveDoes) {
    SimDrive drive(test::Drive("NORDA", "CDW-4816", "A150"));
    std::vector<uint8_t> none;
    std::vector<uint8_t> block(16);
    struct Case {
        const char* what;
        std::array<uint8_t, 12> cdb;
        DataDirection direction;
        std::vector<uint8_t>* data;
        Sense sense;
    };
    // Unlisted trailing bytes of a command block are zero. In the buffer commands, bytes 3 to 5
    // give the offset and bytes 6 to 8 the length, high byte first. The read past the end starts
    // inside the memory at 0x0FFFF8, but its 16 bytes would run to 0x100008. In the
    // differing-length case the field says 8 while the block has 16 bytes.
    const Case cases[] = {
        {"unknown opcode", {0xA8}, DataDirection::In, &none, {0x05, 0x20, 0x00}},
        {"write past the download memory",
         {0x3B, 0x05, 0x01, 0x10, 0x00, 0x00, 0, 0, 16, 0},
         DataDirection::Out,
         &block,
         {0x05, 0x24, 0x00}},
        {"read past the download memory",
         {0x3C, 0x01, 0x01, 0x0F, 0xFF, 0xF8, 0, 0, 16, 0},
         DataDirection::In,
         &block,
         {0x05, 0x24, 0x00}},
        {"length field and transfer differ",
         {0x3B, 0x05, 0x01, 0, 0, 0, 0, 0, 8, 0},
         DataDirection::Out,
         &block,
         {0x05, 0x24, 0x00}},
        {"write buffer in another mode",
         {0x3B, 0x02, 0x01, 0, 0, 0, 0, 0, 16, 0},
         DataDirection::Out,
         &block,
         {0x05, 0x24, 0x00}},
        {"read cd without a medium",
         {0xBE, 0, 0, 0, 0, 0x10, 0, 0, 1, 0x10},
         DataDirection::In,
         &block,
         {0x02, 0x3A, 0x00}},
    };
    for (const auto& c : cases) {
        const auto outcome = Send(drive, c.cdb, c.direction, *c.data);
        // A refused command still counts as delivered; the refusal shows only in the status and
        // the sense.
        EXPECT_TRUE(outcome.delivered) << c.what;
        EXPECT_EQ(outcome.status, drive::kStatusCheckCondition) << c.what;
        EXPECT_EQ(Of(outcome), c.sense) << c.what;
    }
    // Refused commands are logged too, one entry for each case.
    EXPECT_EQ(drive.Log().size(), std::size(cases));
}

TEST(SimDrive, BurnsItsDownloadMemoryAndReportsTheNewRevision) {
    SimDrive drive(test::Drive("NORDA", "CDW-4816", "A150"));
    std::vector<uint8_t> block(16384, 0x5A);
    const char revision[] = "A1B3";
    // Copies four characters and leaves out the terminating zero of the array.
    std::copy(revision, revision + 4, block.begin() + kImageRevisionOffset);
    ASSERT_TRUE(
        Send(drive, {0x3B, 0x05, 0x01, 0, 0, 0, 0, 0x40, 0, 0x00}, DataDirection::Out, block)
            .delivered);

    // Length bytes 00 40 00 make 0x4000, the 16384 bytes of the buffer.
    std::vector<uint8_t> readBack(16384);
    ASSERT_EQ(Of(Send(drive, {0x3C, 0x01, 0x01, 0, 0, 0, 0, 0x40, 0}, DataDirection::In, readBack)),
              (Sense{0, 0, 0}));
    EXPECT_EQ(readBack, block);
    // Filling the download memory leaves the reported revision alone; it changes only after the
    // burn below.
    EXPECT_EQ(drive.CurrentRevision(), "A150");

    std::vector<uint8_t> burnReply(16);
    // What sets the burn apart from the write above is 0x80 in byte 9, with a zero length field
    // and the data direction turned to In for the 16-byte reply.
    EXPECT_EQ(
        Of(Send(drive, {0x3B, 0x05, 0x01, 0, 0, 0, 0, 0, 0, 0x80}, DataDirection::In, burnReply)),
        (Sense{0, 0, 0}));
    EXPECT_TRUE(drive.Burned());
    EXPECT_TRUE(drive.FlashMemory().Holds(0, block));
    // The new revision is the text placed in the image at kImageRevisionOffset.
    EXPECT_EQ(drive.CurrentRevision(), "A1B3");
}

// A machine of many drives costs no memory for them until they are written, and a drive
// holds only the pages written: the rest reads as erased (0xFF).
TEST(SimDrive, TakesMemoryOnlyWhereWritten) {
    SimDrive written(test::Drive("NORDA", "CDW-4816", "A150"));
    const SimDrive untouched(test::Drive("NORDA", "CDW-5224", "B510"));
    EXPECT_EQ(untouched.DownloadMemory().PagesHeld() + untouched.FlashMemory().PagesHeld(), 0u);

    std::vector<uint8_t> block(16, 0x5A);
    // The 16 bytes start at 0x3FF8 and end before 0x4008, so they cross the page boundary at
    // 0x4000.
    ASSERT_TRUE(Send(written, {0x3B, 0x05, 0x01, 0x00, 0x3F, 0xF8, 0, 0, 16, 0x00, 0, 0},
                     DataDirection::Out, block)
                    .delivered);
    EXPECT_EQ(written.DownloadMemory().PagesHeld(), 2u) << "the block spans two pages";
    EXPECT_EQ(written.DownloadMemory().Size(), SimDrive::kDownloadMemorySize);
    EXPECT_TRUE(written.DownloadMemory().Holds(0x3FF8, block));
    EXPECT_EQ(untouched.DownloadMemory().Bytes(0x3FF8, 1)[0], 0xFF);
    // Read back, the written bytes and the erased ones around them.
    std::vector<uint8_t> back(32);
    // Starts 8 bytes before the written block and ends 8 bytes after it, so positions 8 to 23 of
    // the answer are 0x5A and the others 0xFF.
    ASSERT_TRUE(Send(written, {0x3C, 0x01, 0x01, 0x00, 0x3F, 0xF0, 0, 0, 32, 0, 0, 0},
                     DataDirection::In, back)
                    .delivered);
    std::vector<uint8_t> expected(32, 0xFF);
    std::fill(expected.begin() + 8, expected.begin() + 24, 0x5A);
    EXPECT_EQ(back, expected);
    // Unlike the erased download memory, this byte reads as 0 when nothing has been written.
    EXPECT_EQ(written.E2Byte(0x1234), 0);
}

// The burn copies the download memory to the chip sharing its pages; what is written to the
// download memory afterwards never reaches the chip without another burn.
TEST(SimDrive, WritesAfterABurnLeaveTheChipAsBurnt) {
    SimDrive drive(test::Drive("NORDA", "CDW-4816", "A150"));
    std::vector<uint8_t> block(16384, 0x11);
    const std::array<uint8_t, 12> write = {0x3B, 0x05, 0x01, 0, 0, 0, 0, 0x40, 0, 0x00, 0, 0};
    ASSERT_TRUE(Send(drive, write, DataDirection::Out, block).delivered);
    std::vector<uint8_t> burnReply(16);
    ASSERT_TRUE(
        Send(drive, {0x3B, 0x05, 0x01, 0, 0, 0, 0, 0, 0, 0x80}, DataDirection::In, burnReply)
            .delivered);
    // 16384 bytes burnt take four pages, which makes a page 4096 bytes.
    EXPECT_EQ(drive.FlashMemory().PagesHeld(), 4u);

    std::vector<uint8_t> again(16384, 0x22);
    // Writes to the same offset 0, so it hits the very pages the chip shares since the burn. They
    // have to be separated before the change, or the chip would show 0x22 as well.
    ASSERT_TRUE(Send(drive, write, DataDirection::Out, again).delivered);
    EXPECT_TRUE(drive.DownloadMemory().Holds(0, again));
    EXPECT_TRUE(drive.FlashMemory().Holds(0, block));
    // The first byte behind the burnt block still reads as erased.
    EXPECT_EQ(drive.FlashMemory().Bytes(16384, 1)[0], 0xFF);
}

TEST(SimDrive, FaultsHitTheKthCommandOfTheirOpcode) {
    SimDriveConfig config = test::Drive("NORDA", "CDW-4816", "A150");
    Fault corrupt;
    corrupt.opcode = 0x3C;
    // Occurrences count from 1 and only for the fault's own opcode, so of the three reads below
    // the second one is hit.
    corrupt.occurrence = 2;
    corrupt.kind = Fault::Kind::CorruptByte;
    corrupt.corruptOffset = 100;
    config.faults = {corrupt};
    SimDrive drive(config);

    std::vector<uint8_t> data(256);
    Send(drive, {0x3C, 0x01, 0x01, 0, 0, 0, 0, 1, 0}, DataDirection::In, data);
    EXPECT_EQ(data[100], 0xFF);  // download memory starts erased
    Send(drive, {0x3C, 0x01, 0x01, 0, 0, 0, 0, 1, 0}, DataDirection::In, data);
    EXPECT_EQ(data[100], 0x00);
    // The third read gives 0xFF again: the fault strikes once and changes the answer, not the
    // download memory behind it.
    Send(drive, {0x3C, 0x01, 0x01, 0, 0, 0, 0, 1, 0}, DataDirection::In, data);
    EXPECT_EQ(data[100], 0xFF);
}

// A short transfer: the command ends GOOD, the drive sends only the first bytes, the rest of
// the buffer holds nothing of an earlier answer, and the count says how far the data goes.
TEST(SimDrive, AShortTransferSendsOnlyTheFirstBytesAndSaysHowMany) {
    SimDriveConfig config = test::Drive("NORDA", "CDW-4816", "A150");
    Fault cut;
    cut.opcode = 0x3C;
    cut.occurrence = 2;
    cut.kind = Fault::Kind::ShortTransfer;
    cut.transferred = 100;
    config.faults = {cut};
    SimDrive drive(config);

    // 0x5A is neither the erased value 0xFF nor the cleared value 0, so a byte the drive left
    // untouched would stand out.
    std::vector<uint8_t> data(256, 0x5A);
    const std::array<uint8_t, 12> readBuffer{0x3C, 0x01, 0x01, 0, 0, 0, 0, 1, 0};
    EXPECT_TRUE(Send(drive, readBuffer, DataDirection::In, data).delivered);
    EXPECT_EQ(drive.LastTransferredIn(), 256u);
    EXPECT_EQ(data[255], 0xFF);

    // Refilled because the first read left 0xFF everywhere; otherwise the check of byte 99 would
    // pass even if the second read sent nothing.
    std::fill(data.begin(), data.end(), 0x5A);
    const auto cutShort = Send(drive, readBuffer, DataDirection::In, data);
    EXPECT_TRUE(cutShort.delivered);
    EXPECT_EQ(cutShort.status, drive::kStatusGood);
    // With status GOOD, the count is what tells a short answer from a full one.
    EXPECT_EQ(drive.LastTransferredIn(), 100u);
    EXPECT_EQ(data[99], 0xFF);
    EXPECT_TRUE(std::all_of(data.begin() + 100, data.end(), [](uint8_t b) { return b == 0; }));

    // INQUIRY sends its 96-byte answer into a longer allocation; a command without data in
    // counts nothing.
    std::vector<uint8_t> inquiry(128);
    Send(drive, {0x12, 0, 0, 0, 0x80}, DataDirection::In, inquiry);
    EXPECT_EQ(drive.LastTransferredIn(), 96u);
    std::vector<uint8_t> none;
    // An inbound command with an empty buffer counts 0 bytes, while the outbound one after it has
    // no count at all.
    Send(drive, {0x3B, 0x05, 0x01, 0, 0, 0, 0, 0, 0, 0x7F}, DataDirection::In, none);
    EXPECT_EQ(drive.LastTransferredIn(), 0u);
    std::vector<uint8_t> out(16, 1);
    Send(drive, {0x3B, 0x05, 0x01, 0, 0, 0, 0, 0, 16}, DataDirection::Out, out);
    EXPECT_EQ(drive.LastTransferredIn(), std::nullopt);
}

}  // namespace
}  // namespace fwpak::drive::sim
