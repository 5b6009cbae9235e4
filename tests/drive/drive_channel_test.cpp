/*
 * Exercises the command channel and the drive list against a simulated machine. CDDrives scans the
 * machine, opens what it finds and sends an INQUIRY; a device that answers as a CD/DVD drive is
 * kept, and its identity line is cut into product id and revision. SendCommand then goes through
 * one channel shared by the drives, which holds the data buffer and time-out, while tests read
 * back sense, error and byte count. Faults put into the simulator provoke the failures, and its
 * logs show what was really sent. Two machine subclasses wrap the device handles to report byte
 * counts and closing order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "drive/Cddrives.h"
#include "drive/sim/SimMachine.h"
#include "support/FormFixture.h"

namespace fwpak::drive {
namespace {

using test::Drive;

// Records the channel's own messages.
struct RecordedMessages : DriveMessages {
    // Both kinds of message go into one list, so a test sees their order; the prefix "box: " tells
    // an error box from a plain message.
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
    void ShowErrorBox(const std::string& text) override { shown.push_back("box: " + text); }
    std::vector<std::string> shown;
};

// Twelve zero bytes: TEST UNIT READY has opcode 0x00 and needs no parameters.
constexpr std::array<uint8_t, 12> kTestUnitReady{};

// Makes the given occurrence of an opcode, counted from 1, end with this sense. The fault's kind
// keeps its default, under which the sense bytes apply.
drive::sim::Fault SenseFault(uint8_t opcode, unsigned occurrence, uint8_t key, uint8_t asc,
                             uint8_t ascq) {
    drive::sim::Fault fault;
    fault.opcode = opcode;
    fault.occurrence = occurrence;
    fault.key = key;
    fault.asc = asc;
    fault.ascq = ascq;
    return fault;
}

// For faults that are told by their kind and carry no sense; a ShortTransfer also needs its
// transferred count set by the caller.
drive::sim::Fault TransportFault(uint8_t opcode, unsigned occurrence,
                                 drive::sim::Fault::Kind kind) {
    drive::sim::Fault fault;
    fault.opcode = opcode;
    fault.occurrence = occurrence;
    fault.kind = kind;
    return fault;
}

// A test declares the fixture before its CDDrives, so the drives, which hold handles from the
// machine, are destroyed first.
struct ChannelFixture {
    drive::sim::SimMachine machine;
    RecordedMessages messages;
};

TEST(DriveChannel, IdentifiesEachDriveAndCutsProductIdAndRevision) {
    ChannelFixture f;
    f.machine.Add(Drive("NORDA", "CDW-4816", "A150"));
    CDDrives drives(f.machine, f.messages);

    ASSERT_EQ(drives.Count(), 1);
    CDDrive& drive = *drives.Current();
    EXPECT_EQ(drive.Line(), "0-0-0 D: NORDA   CDW-4816        A150");
    // The id is INQUIRY's vendor and product fields with their padding, 8 + 16 = 24 characters;
    // the revision is the 4 after them. Text compared with it has to keep the trailing blanks.
    EXPECT_EQ(drive.ProductId(), "NORDA   CDW-4816        ");
    EXPECT_EQ(drive.Revision(), "A150");
    EXPECT_EQ(drive.DeviceLine(), "0-0-0 D: NORDA   CDW-4816        A150");
    // The INQUIRY went out with allocation length 128 into the channel's own buffer.
    const auto& inquiry = f.machine.Drive(0).Log().front();
    // Byte 4 is the allocation length: 0x80 is the 128 checked next.
    EXPECT_EQ(inquiry.cdb, (std::array<uint8_t, 12>{0x12, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(inquiry.length, 128u);
    EXPECT_TRUE(f.messages.shown.empty());
}

// Whatever answers at an address but is no CD/DVD device (INQUIRY peripheral type other than 5)
// is never listed, so never selected or flashed; the INQUIRY is all it is sent, and nothing is
// said about it.
TEST(DriveChannel, OnlyCdDvdDevicesAreListed) {
    // The types lie on both sides of 5, and 0x1F is the highest value the five-bit field can hold.
    const struct {
        const char* name;
        uint8_t deviceType;
    } others[] = {{"disk", 0x00}, {"tape", 0x01}, {"scanner", 0x06}, {"no device", 0x1F}};
    for (const auto& other : others) {
        SCOPED_TRACE(other.name);
        ChannelFixture f;
        auto notCd = Drive("NORDA", "CDW-4816", "A150");  // the package's Inquiry matches it
        notCd.deviceType = other.deviceType;
        f.machine.Add(notCd);
        f.machine.Add(Drive("NORDA", "CDW-4816", "A120"));
        CDDrives drives(f.machine, f.messages);

        ASSERT_EQ(drives.Count(), 1);
        // The rejected device was added first and has letter D, so E shows that the real drive was
        // kept, under its own letter.
        EXPECT_EQ(drives.Current()->Letter(), 'E');
        ASSERT_EQ(f.machine.Drive(0).Log().size(), 1u);
        EXPECT_EQ(f.machine.Drive(0).Log().front().cdb[0], 0x12);
        EXPECT_TRUE(f.messages.shown.empty());
    }
}

// A machine whose drives sit at a two-digit host adapter number.
struct WideAddressMachine : drive::sim::SimMachine {
    // The address makes the line's prefix one character longer: "12-1-0 D: " has 10 characters
    // where "0-0-0 D: " has 9. A cut at a fixed column would lose the first letter of the vendor.
    std::vector<DeviceAddress> Scan() override { return {{'D', 12, 1, 0}}; }
};

TEST(DriveChannel, ProductIdAndRevisionDoNotShiftWithAWiderAddress) {
    WideAddressMachine machine;
    machine.Add(Drive("NORDA", "CDW-4816", "A150"));
    RecordedMessages messages;
    CDDrives drives(machine, messages);

    ASSERT_EQ(drives.Count(), 1);
    EXPECT_EQ(drives.Current()->Line(), "12-1-0 D: NORDA   CDW-4816        A150");
    EXPECT_EQ(drives.Current()->ProductId(), "NORDA   CDW-4816        ");
    EXPECT_EQ(drives.Current()->Revision(), "A150");
}

TEST(DriveChannel, SenseOutcomes) {
    // The fields hold the answers of separate questions, which need not agree: SendCommand's
    // return value, Succeeded, and whether the sense is 0 0 0.
    struct Case {
        const char* what;
        drive::sim::Fault fault;
        int32_t result;
        bool succeeded;
        bool senseIsClean;
        uint8_t senseKey;
        const char* senseText;
    };
    // Two rows show why no single answer is enough. Sense 00 5D 01 makes SendCommand return 1
    // although Succeeded is false, and a lost command has sense 0 0 0 although it failed. The text
    // gives key, ASC and ASCQ, then status and error code in hex: 006E is 110.
    const Case cases[] = {
        {"sense byte 2 is taken whole", SenseFault(0x00, 1, 0x25, 0x24, 0x00), 0, false, false,
         0x25, "25 24 00. 02, 0000"},
        {"key 0 with an ASC counts as clean", SenseFault(0x00, 1, 0x00, 0x5D, 0x01), 1, false,
         false, 0, "00 5D 01. 02, 0000"},
        {"transport failure reads 0 0 0",
         TransportFault(0x00, 1, drive::sim::Fault::Kind::TransportFailure), 0, false, true, 0,
         "00 00 00. 00, 0005"},
        {"time-out reads 0 0 0", TransportFault(0x00, 1, drive::sim::Fault::Kind::Timeout), 0,
         false, true, 0, "00 00 00. 00, 006E"},
    };
    for (const auto& c : cases) {
        ChannelFixture f;
        auto config = Drive("NORDA", "CDW-4816", "A150");
        config.medium = true;
        // The fault is for opcode 0x00, so the INQUIRY at open passes and the drive is there to be
        // tested.
        config.faults = {c.fault};
        f.machine.Add(config);
        CDDrives drives(f.machine, f.messages);
        CDDrive& drive = *drives.Current();

        EXPECT_EQ(drive.SendCommand(kTestUnitReady, kDirectionIn, 0), c.result) << c.what;
        EXPECT_EQ(drive.Succeeded(), c.succeeded) << c.what;
        EXPECT_EQ(drive.SenseIs(0, 0, 0), c.senseIsClean) << c.what;
        EXPECT_EQ(drive.SenseKey(), c.senseKey) << c.what;
        // Key byte 0x25 has 5 in its low four bits; a masked comparison would take 25 24 00 for 5
        // 24 00 and fail here.
        EXPECT_FALSE(drive.SenseIs(5, 0x24, 0)) << c.what;
        EXPECT_EQ(drive.SenseText(), c.senseText) << c.what;
        // No device failed to open, so no command failure shows a message.
        EXPECT_TRUE(f.messages.shown.empty()) << c.what;
    }
}

// A data-in command that ends GOOD with less than it asked for: where the program reads the
// answer whole (READ BUFFER, the flash-chip identity) it fails, with the count in words; the
// burn's reply and the disc probe's data are read by no one, and INQUIRY's reader judges its
// length itself from the count.
TEST(DriveChannel, AShortAnswerFailsWhereTheAnswerIsReadWhole) {
    struct Case {
        const char* what;
        std::array<uint8_t, 12> cdb;
        uint32_t length;
        uint32_t sent;
        bool succeeded;
    };
    // The first four rows must fail on any shortfall, even 16383 of 16384 bytes. The last three
    // succeed with the same kind of fault, so the opcode decides whether a short answer counts as
    // a failure.
    const Case cases[] = {
        {"READ BUFFER", {0x3C, 1, 1, 0, 0, 0, 0, 0x40, 0, 0, 0, 0}, 16384, 12288, false},
        {"READ BUFFER, one byte short",
         {0x3C, 1, 1, 0, 0, 0, 0, 0x40, 0, 0, 0, 0},
         16384,
         16383,
         false},
        {"READ BUFFER, nothing", {0x3C, 1, 1, 0, 0, 0, 0, 0x40, 0, 0, 0, 0}, 16384, 0, false},
        {"Read Flash ID", {0xDF, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 128, 4, false},
        {"the burn's reply", {0x3B, 5, 1, 0, 0, 0, 0, 0, 0, 0x80, 0, 0}, 16, 0, true},
        {"the disc probe", {0xBE, 0, 0, 0, 0, 0x10, 0, 0, 1, 0x10, 0, 0}, 8, 0, true},
        {"INQUIRY", {0x12, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}, 128, 36, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChannelFixture f;
        auto config = Drive("NORDA", "CDW-4816", "A150");
        config.medium = true;
        f.machine.Add(config);
        CDDrives drives(f.machine, f.messages);
        CDDrive& drive = *drives.Current();
        std::vector<uint8_t> buffer(16384, 0xEE);
        // The channel refuses a transfer longer than its registered buffer, and the default one
        // has 2352 bytes; without this the 16384-byte rows would not be sent at all.
        drive.SetDataBuffer(buffer.data(), 16384);
        drive::sim::Fault cut = TransportFault(c.cdb[0], 1, drive::sim::Fault::Kind::ShortTransfer);
        cut.transferred = c.sent;
        // Injected once the drive is open, with occurrence 1 meaning the next such command. The
        // INQUIRY row depends on this, as one INQUIRY has already gone out.
        f.machine.Drive(0).InjectFault(cut);

        const int32_t result = drive.SendCommand(c.cdb, kDirectionIn, c.length);
        // The count is kept for failed and successful commands alike, so a reader that accepts
        // short answers can still judge the length.
        EXPECT_EQ(drive.LastTransferredIn(), c.sent);
        EXPECT_EQ(drive.Succeeded(), c.succeeded);
        EXPECT_EQ(result != 0, c.succeeded);
        if (c.succeeded) {
            EXPECT_EQ(drive.LastError(), 0u);
            continue;
        }
        // A short answer is handled like a failed delivery, though the drive itself reported GOOD:
        // sense and status read zero, and the error code alone tells the cause.
        EXPECT_FALSE(drive.Delivered());
        EXPECT_EQ(drive.SenseText(), "00 00 00. 00, E0000004");
        const CommandFailure failure = drive.LastFailure();
        EXPECT_EQ(failure.errorCode, kErrorShortTransfer);
        EXPECT_EQ(failure.errorKind, ErrorKind::Transport);
        // For the first row this reads: The drive sent 12288 of the 16384 bytes the command asked
        // for.
        EXPECT_EQ(failure.errorText, "The drive sent " + std::to_string(c.sent) + " of the " +
                                         std::to_string(c.length) +
                                         " bytes the command asked for.");
    }

    // The whole answer passes, and the count is the length.
    ChannelFixture f;
    f.machine.Add(Drive("NORDA", "CDW-4816", "A150"));
    CDDrives drives(f.machine, f.messages);
    CDDrive& drive = *drives.Current();
    std::vector<uint8_t> buffer(16384);
    drive.SetDataBuffer(buffer.data(), 16384);
    EXPECT_EQ(drive.SendCommand(cases[0].cdb, kDirectionIn, 16384), 1);
    EXPECT_TRUE(drive.Succeeded());
    EXPECT_EQ(drive.LastTransferredIn(), 16384u);
    // A command without data in counts nothing.
    drive.SendCommand(kTestUnitReady, kDirectionOut, 0);
    // No value is different from 0: a data-in command that brought nothing reports 0, as the row
    // with 0 bytes sent shows.
    EXPECT_EQ(drive.LastTransferredIn(), std::nullopt);
}

// Settings made through one drive are read back through the other, so code that changes the buffer
// or time-out for one drive changes it for the rest of the list.
TEST(DriveChannel, DataBufferAndTimeOutAreSharedByAllDrives) {
    ChannelFixture f;
    f.machine.Add(Drive("NORDA", "CDW-4816", "A150"));
    f.machine.Add(Drive("NORDA", "CDW-4816", "A151"));
    CDDrives drives(f.machine, f.messages);
    CDDrive& first = *drives.Item(0);
    CDDrive& second = *drives.Item(1);

    EXPECT_EQ(first.DataBufferLength(), 2352u);
    std::vector<uint8_t> buffer(16384);
    first.SetDataBuffer(buffer.data(), 16384);
    EXPECT_EQ(second.DataBuffer(), buffer.data());
    EXPECT_EQ(second.DataBufferLength(), 16384u);
    // A null pointer brings back the channel's own buffer and its 2352 bytes; the 999 passed along
    // is ignored.
    second.SetDataBuffer(nullptr, 999);
    EXPECT_EQ(first.DataBuffer(), drives.Channel().DefaultBuffer.data());
    EXPECT_EQ(first.DataBufferLength(), 2352u);

    // Set through the first drive and seen in the second one's log, so the value in force when a
    // command is sent counts, whoever set it.
    first.SetTimeout(180);
    second.SendCommand(kTestUnitReady, kDirectionIn, 0);
    EXPECT_EQ(f.machine.Drive(1).Log().back().timeoutSeconds, 180);
}

TEST(DriveChannel, ATransferLongerThanTheRegisteredBufferIsNeverSent) {
    ChannelFixture f;
    f.machine.Add(Drive("NORDA", "CDW-4816", "A150"));
    CDDrives drives(f.machine, f.messages);
    CDDrive& drive = *drives.Current();
    // The count already includes the INQUIRY, so a difference later would be a command that got
    // out.
    const std::size_t before = f.machine.Drive(0).Log().size();

    const std::array<uint8_t, 12> readBuffer{0x3C, 0x01, 0x01, 0, 0, 0, 0, 0x40, 0, 0, 0, 0};
    // Byte 7 is 0x40, which asks for 0x4000 = 16384 bytes, while the registered buffer is still
    // the default of 2352. The command is refused before it reaches the drive, as the device could
    // otherwise write past the buffer's end.
    EXPECT_EQ(drive.SendCommand(readBuffer, kDirectionIn, 16384), 0);
    EXPECT_FALSE(drive.Succeeded());
    EXPECT_EQ(f.machine.Drive(0).Log().size(), before);
}

TEST(DriveChannel, AFailedOpenShowsTwoMessagesAndLaterFailuresShowTheirs) {
    ChannelFixture f;
    auto broken = Drive("NORDA", "CDW-4816", "A150");
    // The open itself fails with error 5, so this drive is not listed and the good one becomes the
    // current drive.
    broken.openError = 5;
    f.machine.Add(broken);
    auto good = Drive("NORDA", "CDW-4816", "A151");
    good.faults = {SenseFault(0x00, 1, 0x02, 0x3A, 0x00)};
    f.machine.Add(good);
    CDDrives drives(f.machine, f.messages);

    ASSERT_EQ(drives.Count(), 1);
    ASSERT_EQ(f.messages.shown.size(), 2u);
    EXPECT_EQ(f.messages.shown[0], "Error opening: 5, Drive: sim:D");
    // No command reached the drive, so sense and status are zero and the error comes from the
    // open.
    EXPECT_EQ(f.messages.shown[1],
              "SenseCode: 00 00 00, 00, Error: 5, Simulated transport failure.");

    // The same failure shows nothing when all drives opened, as SenseOutcomes checks; here the
    // earlier failed open has switched the messages on. The error is 0 because the command was
    // delivered and the drive answered with sense.
    drives.Current()->SendCommand(kTestUnitReady, kDirectionIn, 0);
    ASSERT_EQ(f.messages.shown.size(), 3u);
    EXPECT_EQ(f.messages.shown[2],
              "SenseCode: 02 3A 00, 02, Error: 0, The operation completed successfully.");
}

TEST(DriveChannel, ADriveWhoseInquiryFailsIsLeftOut) {
    ChannelFixture f;
    auto mute = Drive("NORDA", "CDW-4816", "A150");
    // Occurrence 1 is the INQUIRY sent at open, so this drive has no identity to be listed under.
    mute.faults = {SenseFault(0x12, 1, 0x04, 0x00, 0x00)};
    f.machine.Add(mute);
    f.machine.Add(Drive("NORDA", "CDW-4816", "A151"));
    CDDrives drives(f.machine, f.messages);

    ASSERT_EQ(drives.Count(), 1);
    EXPECT_EQ(drives.Current()->Letter(), 'E');
    // A later failed INQUIRY turns the line into "0"; the texts cut from it stay in bounds.
    f.machine.Drive(1).ClearLog();
    // Occurrence 2, since the INQUIRY at open was the first; clearing the log does not start that
    // count again.
    f.machine.Drive(1).AddFault(SenseFault(0x12, 2, 0x04, 0x00, 0x00));
    // DeviceLine asks the drive anew and so meets the fault. The line "0" is far too short to cut
    // from, and the id and revision come out as blanks of their full lengths, 24 and 4.
    EXPECT_EQ(drives.Current()->DeviceLine(), "0");
    EXPECT_EQ(drives.Current()->ProductId(), std::string(24, ' '));
    EXPECT_EQ(drives.Current()->Revision(), "    ");
}

// A machine whose drives report, for one INQUIRY, how many bytes came back (as SG_IO's
// residual count tells it); every other command reports nothing.
struct TransferCountingMachine : drive::sim::SimMachine {
    struct Handle : DeviceHandle {
        Handle(TransferCountingMachine& m, std::unique_ptr<DeviceHandle> i)
            : machine(m), inner(std::move(i)) {}
        CommandOutcome Execute(const ScsiCommand& command) override {
            // Cleared before each command, so a count cannot be taken for that of a later command
            // which reports none.
            last.reset();
            // The opcode is tested first, so other commands do not advance the count. With
            // countedInquiry left at 0 nothing matches, as the count is at least 1 when it is
            // compared.
            if (command.cdb[0] == 0x12 && ++machine.inquiries == machine.countedInquiry) {
                last = machine.transferred;
            }
            // The simulator still runs the whole command; just the reported count is changed,
            // which lets a test claim 35 bytes without touching the data.
            return inner->Execute(command);
        }
        std::optional<uint32_t> LastTransferredIn() const override { return last; }
        TransferCountingMachine& machine;
        std::unique_ptr<DeviceHandle> inner;
        std::optional<uint32_t> last;
    };
    OpenOutcome Open(const DeviceAddress& address, OpenMode mode) override {
        OpenOutcome opened = drive::sim::SimMachine::Open(address, mode);
        // A failed open has no handle to wrap and is returned as it is, with its error.
        if (opened.handle)
            opened.handle = std::make_unique<Handle>(*this, std::move(opened.handle));
        return opened;
    }
    unsigned countedInquiry = 0;  // which INQUIRY of the machine, from 1
    uint32_t transferred = 0;
    unsigned inquiries = 0;
};

// The identity is the drive's answer or nothing: an INQUIRY counts only when delivered, GOOD
// with sense 0 0 0, and (where the transport tells) at least the 36 standard bytes long. At
// open a drive that does not answer so is left out; asked again (the drive list's line), it
// has the line "0" and no identity, never the one an earlier answer left in the buffer.
TEST(DriveChannel, AnInquiryGivesTheIdentityOnlyWhenAnsweredWhole) {
    using Kind = drive::sim::Fault::Kind;
    struct Case {
        const char* what;
        std::optional<drive::sim::Fault> fault;  // on the INQUIRY asked
        std::optional<uint32_t> transferred;     // what the transport says came back
        bool answered;
    };
    // The 35 and 36 rows mark the limit from both sides. In the last row neither a fault nor a
    // count is set: a transport that gives no count is not held against the drive.
    const Case cases[] = {
        {"not ready", SenseFault(0x12, 1, 0x02, 0x04, 0x01), std::nullopt, false},
        {"CHECK CONDITION with sense 00 00 00", SenseFault(0x12, 1, 0, 0, 0), std::nullopt, false},
        {"key 0 with an ASC", SenseFault(0x12, 1, 0x00, 0x5D, 0x01), std::nullopt, false},
        {"transport failure", TransportFault(0x12, 1, Kind::TransportFailure), std::nullopt, false},
        {"time-out", TransportFault(0x12, 1, Kind::Timeout), std::nullopt, false},
        {"35 bytes came back", std::nullopt, 35u, false},
        {"36 bytes came back", std::nullopt, 36u, true},
        {"the transport does not say", std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        // Occurrence 1 is the INQUIRY at open and 2 is the one DeviceLine sends, so each case is
        // tried on a drive not yet listed and on one already known.
        for (unsigned occurrence : {1u, 2u}) {
            SCOPED_TRACE(std::string(c.what) + ", INQUIRY " + std::to_string(occurrence));
            TransferCountingMachine machine;
            auto config = Drive("NORDA", "CDW-4816", "A150");
            if (c.fault) {
                // A copy, since the cases are const and the occurrence differs between the two
                // rounds.
                drive::sim::Fault fault = *c.fault;
                fault.occurrence = occurrence;
                config.faults = {fault};
            }
            machine.Add(config);
            if (c.transferred) {
                machine.countedInquiry = occurrence;
                machine.transferred = *c.transferred;
            }
            RecordedMessages messages;
            CDDrives drives(machine, messages);
            if (occurrence == 1) {
                EXPECT_EQ(drives.Count(), c.answered ? 1 : 0);
                if (!c.answered) {
                    // A drive without an identity is not lost without trace: LeftOut names its
                    // device path.
                    ASSERT_EQ(drives.LeftOut().size(), 1u);
                    EXPECT_EQ(drives.LeftOut()[0].devicePath, "sim:D");
                }
                // When the INQUIRY at open was the one concerned, there may be no drive to ask
                // again, so the rest is for the second round.
                continue;
            }
            ASSERT_EQ(drives.Count(), 1);
            CDDrive& drive = *drives.Current();
            // Sends the second INQUIRY. The first one succeeded, so an old identity is there that
            // a failed answer must not bring back.
            const std::string line = drive.DeviceLine();
            EXPECT_EQ(drive.IdentityKnown(), c.answered);
            if (c.answered) {
                EXPECT_EQ(line, "0-0-0 D: NORDA   CDW-4816        A150");
                EXPECT_EQ(drive.Revision(), "A150");
            } else {
                EXPECT_EQ(line, "0");
                EXPECT_EQ(drive.ProductId(), std::string(24, ' '));
                EXPECT_EQ(drive.Revision(), "    ");
            }
            // Answered or not, the next INQUIRY that is answered gives the identity again.
            EXPECT_EQ(drive.DeviceLine(), "0-0-0 D: NORDA   CDW-4816        A150");
            // The third INQUIRY meets neither fault nor count, which shows that a failed answer
            // does not mark the drive for good.
            EXPECT_TRUE(drive.IdentityKnown());
        }
    }
}

TEST(DriveCollection, SelectionBoundsAndCapacity) {
    ChannelFixture f;
    // More drives than the list can hold, so the scan has to stop at kCapacity.
    for (int i = 0; i < 30; ++i) f.machine.Add(Drive("NORDA", "CDW-4816", "A150"));
    CDDrives drives(f.machine, f.messages);

    EXPECT_EQ(drives.Count(), CDDrives::kCapacity);
    EXPECT_EQ(drives.Current(), drives.Item(0));
    // Devices beyond the capacity are never opened.
    EXPECT_TRUE(f.machine.Drive(24).Log().empty());
    // Valid indexes run from 0 to kCapacity - 1. A refused Select returns false and leaves the
    // current drive as it was, here the first.
    EXPECT_FALSE(drives.Select(-1));
    EXPECT_FALSE(drives.Select(CDDrives::kCapacity));
    EXPECT_EQ(drives.Current(), drives.Item(0));
    EXPECT_TRUE(drives.Select(CDDrives::kCapacity - 1));
    EXPECT_EQ(drives.Current(), drives.Item(CDDrives::kCapacity - 1));
    EXPECT_EQ(drives.Index(), CDDrives::kCapacity - 1);
}

// Records the order in which device handles close.
struct ClosingMachine : drive::sim::SimMachine {
    struct Handle : DeviceHandle {
        Handle(ClosingMachine& m, char l, std::unique_ptr<DeviceHandle> i)
            : machine(m), letter(l), inner(std::move(i)) {}
        // Writes to the machine as the handle goes, so the machine has to outlive the drive list.
        ~Handle() override { machine.closed.push_back(letter); }
        CommandOutcome Execute(const ScsiCommand& command) override {
            return inner->Execute(command);
        }
        ClosingMachine& machine;
        char letter;
        std::unique_ptr<DeviceHandle> inner;
    };
    OpenOutcome Open(const DeviceAddress& address, OpenMode mode) override {
        OpenOutcome opened = drive::sim::SimMachine::Open(address, mode);
        // A null handle must not be wrapped, or a failed open would look like an open device.
        if (opened.handle)
            opened.handle =
                std::make_unique<Handle>(*this, address.letter, std::move(opened.handle));
        return opened;
    }
    std::string closed;
};

TEST(DriveCollection, DestroysTheLastDriveFoundFirst) {
    ClosingMachine machine;
    for (int i = 0; i < 3; ++i) machine.Add(Drive("NORDA", "CDW-4816", "A150"));
    RecordedMessages messages;
    {
        // The inner block ends the list's life before the check below; the letters are added as
        // the handles close, after the three opens counted here.
        CDDrives drives(machine, messages);
        EXPECT_EQ(drives.Channel().OpenCount, 3);
    }
    // The drives were found as D, E, F, so F closing first is the reverse of the order in which
    // they were opened.
    EXPECT_EQ(machine.closed, "FED");
}

TEST(DriveCollection, AMachineWithoutDrivesHasNoCurrentDrive) {
    ChannelFixture f;
    CDDrives drives(f.machine, f.messages);
    EXPECT_EQ(drives.Count(), 0);
    // Callers have to check for null, as there is no placeholder drive; index 0, valid on any list
    // with a drive, is refused here too.
    EXPECT_EQ(drives.Current(), nullptr);
    EXPECT_FALSE(drives.Select(0));
}

}  // namespace
}  // namespace fwpak::drive
