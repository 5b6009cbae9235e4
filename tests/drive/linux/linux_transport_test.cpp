#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "drive/Cddrives.h"
#include "drive/DriveLock.h"
#include "drive/linux/Capabilities.h"
#include "drive/linux/ErrorText.h"
#include "drive/linux/LinuxTransport.h"
#include "drive/linux/SgOutcome.h"
#include "drive/linux/SgRequest.h"
#include "drive/linux/SysfsScan.h"

namespace fwpak::drive::linuxos {
namespace {

namespace fs = std::filesystem;

// Fixed-format sense data with the given byte 2, ASC and ASCQ.
std::vector<uint8_t> FixedSense(uint8_t keyByte, uint8_t asc, uint8_t ascq) {
    std::vector<uint8_t> sense(18, 0);
    sense[0] = 0x70;
    sense[2] = keyByte;
    sense[7] = 10;
    sense[12] = asc;
    sense[13] = ascq;
    return sense;
}

TEST(ClassifySgReply, FollowsTheOrderOsErrorTransportStatusSense) {
    struct Case {
        const char* name;
        int ioctlResult;
        int ioctlErrno;
        uint8_t status;
        uint16_t host;
        uint16_t driver;
        std::vector<uint8_t> sense;
        CommandOutcome expected;
    };
    const auto illegal = FixedSense(0x05, 0x20, 0x00);
    const Case cases[] = {
        {"ioctl refused (no CAP_SYS_RAWIO)", -1, EPERM, 0, 0, 0, {}, {false, 0, 0, 0, 0, 1}},
        {"ioctl on something else", -1, ENOTTY, 0, 0, 0, {}, {false, 0, 0, 0, 0, 25}},
        {"ioctl failed without errno", -1, 0, 0, 0, 0, {}, {false, 0, 0, 0, 0, 5}},
        {"host time-out", 0, 0, 0, 0x03, 0, {}, {false, 0, 0, 0, 0, 0x1003}},
        {"host error wins over sense",
         0,
         0,
         0x02,
         0x01,
         0x08,
         illegal,
         {false, 0x02, 0, 0, 0, 0x1001}},
        {"driver time-out", 0, 0, 0, 0, 0x06, {}, {false, 0, 0, 0, 0, 0x2006}},
        {"driver error with retry hint", 0, 0, 0, 0, 0x14, {}, {false, 0, 0, 0, 0, 0x2014}},
        {"check condition with sense",
         0,
         0,
         0x02,
         0,
         0x08,
         illegal,
         {true, 0x02, 0x05, 0x20, 0x00, 0}},
        {"medium not present",
         0,
         0,
         0x02,
         0,
         0x08,
         FixedSense(0x02, 0x3A, 0x00),
         {true, 0x02, 0x02, 0x3A, 0x00, 0}},
        {"sense key byte kept whole",
         0,
         0,
         0x02,
         0,
         0x08,
         FixedSense(0x25, 0x24, 0x00),
         {true, 0x02, 0x25, 0x24, 0x00, 0}},
        {"check condition without sense", 0, 0, 0x02, 0, 0, {}, {false, 0x02, 0, 0, 0, 0x3002}},
        {"check condition with empty sense",
         0,
         0,
         0x02,
         0,
         0x08,
         FixedSense(0, 0, 0),
         {false, 0x02, 0, 0, 0, 0x3002}},
        {"check condition, short sense",
         0,
         0,
         0x02,
         0,
         0x08,
         {0x70, 0x00, 0x06},
         {true, 0x02, 0x06, 0x00, 0x00, 0}},
        {"descriptor-format sense",
         0,
         0,
         0x02,
         0,
         0x08,
         {0x72, 0x05, 0x24, 0x00, 0, 0, 0, 0},
         {true, 0x02, 0x05, 0x24, 0x00, 0}},
        {"good, sense key 0 with ASC",
         0,
         0,
         0x00,
         0,
         0,
         FixedSense(0x00, 0x5A, 0x01),
         {true, 0x00, 0x00, 0x5A, 0x01, 0}},
        {"good, no sense", 0, 0, 0x00, 0, 0, {}, {true, 0, 0, 0, 0, 0}},
        {"busy", 0, 0, 0x08, 0, 0, {}, {false, 0x08, 0, 0, 0, 0x3008}},
        {"reservation conflict", 0, 0, 0x18, 0, 0, {}, {false, 0x18, 0, 0, 0, 0x3018}},
    };
    for (const Case& c : cases) {
        SgReply reply;
        reply.ioctlResult = c.ioctlResult;
        reply.ioctlErrno = c.ioctlErrno;
        reply.scsiStatus = c.status;
        reply.hostStatus = c.host;
        reply.driverStatus = c.driver;
        reply.sense = c.sense;
        const CommandOutcome got = ClassifySgReply(reply);
        EXPECT_EQ(got.delivered, c.expected.delivered) << c.name;
        EXPECT_EQ(got.status, c.expected.status) << c.name;
        EXPECT_EQ(got.senseKeyByte, c.expected.senseKeyByte) << c.name;
        EXPECT_EQ(got.asc, c.expected.asc) << c.name;
        EXPECT_EQ(got.ascq, c.expected.ascq) << c.name;
        EXPECT_EQ(got.errorCode, c.expected.errorCode) << c.name;
    }
}

// Each system numbers its failures its own way; the kind says what a code stands for, so
// nothing above the transport reads the number.
TEST(SgErrorKind, SaysWhatEachCodeStandsFor) {
    const std::pair<uint32_t, ErrorKind> cases[] = {
        {0, ErrorKind::None},
        {EBUSY, ErrorKind::System},
        {ETIMEDOUT, ErrorKind::System},
        {kHostStatusError + kHostTimeOut, ErrorKind::Transport},
        {kDriverStatusError + 0x06, ErrorKind::Transport},
        {kScsiStatusError + kStatusBusy, ErrorKind::NoUsableSense},
        {kScsiStatusError + kStatusCheckCondition, ErrorKind::NoUsableSense},
        {kErrorLengthBeyondBuffer, ErrorKind::Channel},
        {kErrorDeviceNotOpen, ErrorKind::Channel},
        {kErrorDriveLocked, ErrorKind::InUse},
    };
    for (const auto& [code, kind] : cases) EXPECT_EQ(SgErrorKind(code), kind) << code;
}

// The request the kernel gets for each kind of command the program sends: the time-out in
// milliseconds (a burn's 180 s is 180000, never 180), the direction and length of the data,
// none for a command without data, and room for 64 sense bytes.
TEST(MakeSgRequest, CarriesTheCommandsBlockDataAndTimeOutAsTheKernelCountsThem) {
    std::vector<uint8_t> block(16384, 0x5A);
    std::vector<uint8_t> reply(16);
    struct Case {
        const char* name;
        std::array<uint8_t, 12> cdb;
        DataDirection direction;
        std::span<uint8_t> data;
        uint16_t seconds;
        int sgDirection;
        unsigned length;
        unsigned milliseconds;
    };
    const Case cases[] = {
        {"WRITE BUFFER of a block",
         {0x3B, 0x05, 0x01, 0x00, 0x40, 0x00, 0x00, 0x40, 0x00, 0, 0, 0},
         DataDirection::Out,
         block,
         60,
         SG_DXFER_TO_DEV,
         16384,
         60000},
        {"READ BUFFER of a block",
         {0x3C, 0x01, 0x01, 0x00, 0x40, 0x00, 0x00, 0x40, 0x00, 0, 0, 0},
         DataDirection::In,
         block,
         60,
         SG_DXFER_FROM_DEV,
         16384,
         60000},
        {"burn",
         {0x3B, 0x05, 0x01, 0, 0, 0, 0, 0, 0, 0x80, 0, 0},
         DataDirection::In,
         reply,
         180,
         SG_DXFER_FROM_DEV,
         16,
         180000},
        {"entry critical, no data",
         {0x3B, 0x05, 0x01, 0, 0, 0, 0, 0, 0, 0x7F, 0, 0},
         DataDirection::In,
         {},
         60,
         SG_DXFER_NONE,
         0,
         60000},
        {"no data, direction out",
         {0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         DataDirection::Out,
         {},
         60,
         SG_DXFER_NONE,
         0,
         60000},
        {"longest time-out",
         {0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         DataDirection::In,
         {},
         65535,
         SG_DXFER_NONE,
         0,
         65535000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScsiCommand command;
        command.cdb = c.cdb;
        command.direction = c.direction;
        command.data = c.data;
        command.timeoutSeconds = c.seconds;
        SgRequestStorage storage;
        storage.sense.fill(0xEE);  // left from an earlier command
        const sg_io_hdr_t request = MakeSgRequest(command, storage);

        EXPECT_EQ(request.interface_id, 'S');
        EXPECT_EQ(request.cmd_len, 12);
        ASSERT_EQ(request.cmdp, storage.cdb.data());
        EXPECT_TRUE(std::equal(c.cdb.begin(), c.cdb.end(), request.cmdp));
        EXPECT_EQ(request.dxfer_direction, c.sgDirection);
        EXPECT_EQ(request.dxfer_len, c.length);
        EXPECT_EQ(request.dxferp, c.length == 0 ? nullptr : static_cast<void*>(c.data.data()));
        EXPECT_EQ(request.timeout, c.milliseconds);
        EXPECT_EQ(request.mx_sb_len, 64);
        EXPECT_EQ(request.sbp, storage.sense.data());
        EXPECT_TRUE(std::all_of(storage.sense.begin(), storage.sense.end(),
                                [](unsigned char b) { return b == 0; }));
        EXPECT_EQ(request.iovec_count, 0);
        EXPECT_EQ(request.flags, 0u);
    }
}

TEST(SgErrorText, PlainWordsForErrnoAndForTransportCodes) {
    EXPECT_EQ(ErrorText(EACCES), "Permission denied");
    EXPECT_EQ(ErrorText(EBUSY), "Device or resource busy");
    EXPECT_EQ(ErrorText(EPERM), "Operation not permitted");
    EXPECT_EQ(ErrorText(0x1003), "Host adapter error 03: the command timed out.");
    EXPECT_EQ(ErrorText(0x2006), "Driver error 06: the command timed out.");
    EXPECT_EQ(ErrorText(0x3002),
              "The drive did not carry out the command: status 02 (CHECK CONDITION) without "
              "sense data.");
    EXPECT_EQ(ErrorText(0x3008), "The drive did not carry out the command: status 08 (BUSY).");
    EXPECT_EQ(ErrorText(kErrorLengthBeyondBuffer),
              "The transfer is longer than the data buffer; the command was not sent.");
    EXPECT_EQ(ErrorText(0xE0001234), "");
}

TEST(DriveNames, OneCharacterPerDriveBothWays) {
    EXPECT_EQ(LetterForDrive(0), '0');
    EXPECT_EQ(LetterForDrive(9), '9');
    EXPECT_EQ(LetterForDrive(10), 'a');
    EXPECT_EQ(LetterForDrive(35), 'z');
    EXPECT_EQ(LetterForDrive(36), std::nullopt);
    for (unsigned n = 0; n < kNamedDrives; ++n) EXPECT_EQ(DriveForLetter(*LetterForDrive(n)), n);
    for (const char other : {' ', 'A', 'D', ':', '/'}) {
        EXPECT_EQ(DriveForLetter(other), std::nullopt) << other;
    }
}

// The data-in a command delivers is what the kernel says arrived: the length less the residue,
// none when the call failed and none for data-out, never more than the length.
TEST(TransferredIn, IsTheLengthLessTheResidue) {
    std::vector<uint8_t> buffer(128);
    struct Case {
        const char* name;
        DataDirection direction;
        int ioctlResult;
        int resid;
        std::size_t expected;
    };
    const Case cases[] = {
        {"all of it", DataDirection::In, 0, 0, 128},
        {"a short answer", DataDirection::In, 0, 92, 36},
        {"nothing", DataDirection::In, 0, 128, 0},
        {"a residue beyond the length", DataDirection::In, 0, 4096, 0},
        {"a negative residue", DataDirection::In, 0, -8, 128},
        {"the call failed", DataDirection::In, -1, 0, 0},
        {"data out", DataDirection::Out, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ScsiCommand command;
        command.direction = c.direction;
        command.data = buffer;
        sg_io_hdr_t request{};
        request.resid = c.resid;
        EXPECT_EQ(TransferredIn(command, request, c.ioctlResult), c.expected) << c.name;
    }
}

// A sysfs tree in a temporary directory, removed at the end.
class FakeSysfs : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("fwpak-sysfs-" + std::to_string(std::random_device{}()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "class" / "block");
        fs::create_directories(root_ / "dev");
    }
    void TearDown() override { fs::remove_all(root_); }

    // class/block/<name>/device/type holding `type` (no file when type is empty).
    void AddBlockDevice(const std::string& name, const std::string& type) {
        const fs::path device = root_ / "class" / "block" / name / "device";
        fs::create_directories(device);
        if (!type.empty()) std::ofstream(device / "type") << type;
    }

    fs::path root_;
};

TEST_F(FakeSysfs, ScanKeepsCdDvdDevicesByIndex) {
    AddBlockDevice("sr10", "5\n");
    AddBlockDevice("sr2", "5\n");
    AddBlockDevice("sr0", "5\n");
    AddBlockDevice("sr3", "0\n");   // a disk behind an sr name: not a CD/DVD drive
    AddBlockDevice("sda", "5\n");   // not an sr device
    AddBlockDevice("sr4", "");      // no type: skipped
    AddBlockDevice("sr5", "junk");  // unreadable type: skipped
    AddBlockDevice("sr1x", "5\n");
    AddBlockDevice("sr", "5\n");
    AddBlockDevice("sr40", "5\n");  // beyond what one character names

    EXPECT_EQ(FindOpticalDrives(root_), (std::vector<unsigned>{0, 2, 10, 40}));

    LinuxTransport transport(root_, root_ / "dev", root_ / "status");
    std::string letters;
    for (const DeviceAddress& address : transport.Scan()) {
        letters += address.letter;
        EXPECT_EQ(address.haId + address.target + address.lun, 0);
    }
    EXPECT_EQ(letters, "02a");
    EXPECT_EQ(transport.DevicePath({'a', 0, 0, 0}), (root_ / "dev" / "sr10").string());
}

TEST_F(FakeSysfs, NoBlockClassMeansNoDrives) {
    EXPECT_TRUE(FindOpticalDrives(root_ / "missing").empty());
}

struct RecordedMessages : DriveMessages {
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
    void ShowErrorBox(const std::string& text) override { shown.push_back("box: " + text); }
    std::vector<std::string> shown;
};

// A drive that cannot be opened says why, in two messages, and is not kept.
TEST_F(FakeSysfs, DriveThatCannotBeOpenedIsReportedAndLeftOut) {
    AddBlockDevice("sr0", "5\n");
    LinuxTransport transport(root_, root_ / "dev", root_ / "status");
    RecordedMessages messages;
    CDDrives drives(transport, messages);

    EXPECT_EQ(drives.Count(), 0);
    EXPECT_EQ(drives.Current(), nullptr);
    const std::string path = (root_ / "dev" / "sr0").string();
    EXPECT_EQ(messages.shown, (std::vector<std::string>{
                                  "Error opening: 2, Drive: " + path,
                                  "SenseCode: 00 00 00, 00, Error: 2, No such file or directory"}));
}

// Something that is not a SCSI device refuses SG_IO: the command is not delivered, and the
// device is left out without a message.
TEST_F(FakeSysfs, SgIoOnSomethingElseIsATransportFailure) {
    AddBlockDevice("sr0", "5\n");
    std::ofstream(root_ / "dev" / "sr0") << "not a drive";
    LinuxTransport transport(root_, root_ / "dev", root_ / "status", NodeCheck::None);

    OpenOutcome opened = transport.Open({'0', 0, 0, 0}, OpenMode::Shared);
    ASSERT_NE(opened.handle, nullptr);
    std::array<uint8_t, 36> inquiry{};
    ScsiCommand command;
    command.cdb = {0x12, 0, 0, 0, 36, 0, 0, 0, 0, 0, 0, 0};
    command.data = inquiry;
    const CommandOutcome outcome = opened.handle->Execute(command);
    EXPECT_FALSE(outcome.delivered);
    EXPECT_EQ(outcome.errorCode, static_cast<uint32_t>(ENOTTY));

    RecordedMessages messages;
    CDDrives drives(transport, messages);
    EXPECT_EQ(drives.Count(), 0);
    EXPECT_TRUE(messages.shown.empty());
}

// A shared open by a process with CAP_SYS_RAWIO takes the drive's SCSI generic device when it
// opens, and the block device when there is none or it does not open. Without the capability
// (the generic device would let through commands the block device refuses), and for an
// exclusive open, always the block device.
TEST_F(FakeSysfs, SharedOpensWithRawIoPreferTheGenericDevice) {
    struct Case {
        const char* name;
        bool rawIo;         // CAP_SYS_RAWIO in the effective set
        bool genericNamed;  // sysfs names sg3 for sr0
        bool genericThere;  // dev/sg3 exists
        bool blockThere;    // dev/sr0 exists
        bool sharedOpens;
        bool exclusiveOpens;
    };
    const Case cases[] = {
        {"generic device only", true, true, true, false, true, false},
        {"generic device only, no CAP_SYS_RAWIO", false, true, true, false, false, false},
        {"generic device named but missing", true, true, false, true, true, true},
        {"neither device", true, true, false, false, false, false},
        {"no generic device named", true, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_);
        fs::create_directories(root_ / "dev");
        AddBlockDevice("sr0", "5\n");
        if (c.genericNamed) {
            fs::create_directories(root_ / "class" / "block" / "sr0" / "device" / "scsi_generic" /
                                   "sg3");
        }
        if (c.genericThere) std::ofstream(root_ / "dev" / "sg3") << "generic";
        if (c.blockThere) std::ofstream(root_ / "dev" / "sr0") << "block";
        std::ofstream(root_ / "status")
            << "CapEff:\t" << (c.rawIo ? "0000000000020000" : "0000000000000000") << "\n";
        LinuxTransport transport(root_, root_ / "dev", root_ / "status", NodeCheck::None);

        const OpenOutcome shared = transport.Open({'0', 0, 0, 0}, OpenMode::Shared);
        EXPECT_EQ(shared.handle != nullptr, c.sharedOpens);
        // A failure is the block device's: the path the messages name.
        EXPECT_EQ(shared.errorCode, c.sharedOpens ? 0u : static_cast<uint32_t>(ENOENT));
        const OpenOutcome exclusive = transport.Open({'0', 0, 0, 0}, OpenMode::Exclusive);
        EXPECT_EQ(exclusive.handle != nullptr, c.exclusiveOpens);
    }
    EXPECT_EQ(GenericDeviceName(root_ / "missing", 0), std::nullopt);
}

// The drive lock between programs, each with its own opens of the nodes: a flash locks the
// block device and the generic device, so a list through either finds the drive busy and sends
// nothing, as does a list opened before the flash began, and a second flash is refused. The
// lock goes with the flash's handle, and with the process that held it, however it ends.
TEST_F(FakeSysfs, AFlashLocksBothNodesAgainstOtherFwpakPrograms) {
    AddBlockDevice("sr0", "5\n");
    fs::create_directories(root_ / "class" / "block" / "sr0" / "device" / "scsi_generic" / "sg3");
    std::ofstream(root_ / "dev" / "sg3") << "generic";
    std::ofstream(root_ / "dev" / "sr0") << "block";
    std::ofstream(root_ / "status") << "CapEff:\t0000000000020000\n";
    std::ofstream(root_ / "plain") << "CapEff:\t0000000000000000\n";
    LinuxTransport flasher(root_, root_ / "dev", root_ / "status", NodeCheck::None);
    LinuxTransport rootList(root_, root_ / "dev", root_ / "status", NodeCheck::None);  // sg3
    LinuxTransport userList(root_, root_ / "dev", root_ / "plain", NodeCheck::None);   // sr0
    const DeviceAddress drive{'0', 0, 0, 0};
    std::array<uint8_t, 36> inquiry{};
    ScsiCommand command;
    command.cdb = {0x12, 0, 0, 0, 36, 0, 0, 0, 0, 0, 0, 0};
    command.data = inquiry;

    OpenOutcome early = userList.Open(drive, OpenMode::Shared);
    ASSERT_NE(early.handle, nullptr);
    OpenOutcome flash = flasher.Open(drive, OpenMode::Exclusive);
    ASSERT_NE(flash.handle, nullptr);
    EXPECT_EQ(userList.Open(drive, OpenMode::Shared).errorCode, kErrorDriveLocked);
    EXPECT_EQ(rootList.Open(drive, OpenMode::Shared).errorCode, kErrorDriveLocked);
    EXPECT_EQ(flasher.Open(drive, OpenMode::Exclusive).errorCode, kErrorDriveLocked);
    EXPECT_EQ(early.handle->Execute(command).errorCode, kErrorDriveLocked);
    // The flash's own handle sends (the file refuses SG_IO: not the lock's refusal).
    EXPECT_EQ(flash.handle->Execute(command).errorCode, static_cast<uint32_t>(ENOTTY));
    EXPECT_EQ(flasher.ErrorText(kErrorDriveLocked), kDriveLockedText);

    flash.handle.reset();
    EXPECT_EQ(early.handle->Execute(command).errorCode, static_cast<uint32_t>(ENOTTY));
    EXPECT_NE(rootList.Open(drive, OpenMode::Shared).handle, nullptr);

    // A flash whose process is killed leaves the drive free.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OpenOutcome held = flasher.Open(drive, OpenMode::Exclusive);
        const char said = held.handle ? 'y' : 'n';
        (void)!::write(ready[1], &said, 1);
        ::pause();
        ::_exit(0);
    }
    char said = 0;
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    EXPECT_EQ(said, 'y');
    EXPECT_EQ(userList.Open(drive, OpenMode::Shared).errorCode, kErrorDriveLocked);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_NE(userList.Open(drive, OpenMode::Shared).handle, nullptr);
    EXPECT_NE(flasher.Open(drive, OpenMode::Exclusive).handle, nullptr);
}

// A node is opened only when it is the device sysfs lists. The tree's generic device is named
// "null" so that the real /dev/null (character device 1:3) stands in for it.
TEST_F(FakeSysfs, OnlyTheNodeSysfsListsIsOpened) {
    struct Case {
        const char* name;
        const char* listed;  // the generic device's sysfs "dev" file; null: none
        bool throughLink;    // the device directory holds a link to /dev/null instead
        bool opens;
    };
    const Case cases[] = {
        {"the listed character device", "1:3\n", false, true},
        {"another device number", "1:5\n", false, false},
        {"no number in sysfs", nullptr, false, false},
        {"a malformed number", "1-3\n", false, false},
        {"a symbolic link to the device", "1:3\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_);
        fs::create_directories(root_ / "dev");
        AddBlockDevice("sr0", "5\n");
        const fs::path generic =
            root_ / "class" / "block" / "sr0" / "device" / "scsi_generic" / "null";
        fs::create_directories(generic);
        if (c.listed) std::ofstream(generic / "dev") << c.listed;
        if (c.throughLink) fs::create_symlink("/dev/null", root_ / "dev" / "null");
        std::ofstream(root_ / "status") << "CapEff:\t0000000000020000\n";
        const fs::path devices = c.throughLink ? root_ / "dev" : fs::path("/dev");
        LinuxTransport transport(root_, devices, root_ / "status");
        const OpenOutcome shared = transport.Open({'0', 0, 0, 0}, OpenMode::Shared);
        EXPECT_EQ(shared.handle != nullptr, c.opens);
    }
    // A block device is required for /dev/srN: a character device with the right number is not
    // one, nor a regular file.
    const NodeFacts character{false, true, {11, 0}};
    const NodeFacts block{true, false, {11, 0}};
    EXPECT_TRUE(NodeIsTheDevice(block, NodeKind::Block, DeviceNumber{11, 0}));
    EXPECT_FALSE(NodeIsTheDevice(character, NodeKind::Block, DeviceNumber{11, 0}));
    EXPECT_FALSE(NodeIsTheDevice(block, NodeKind::Block, DeviceNumber{11, 1}));
    EXPECT_FALSE(NodeIsTheDevice(block, NodeKind::Block, std::nullopt));
    EXPECT_FALSE(NodeIsTheDevice({}, NodeKind::Character, DeviceNumber{0, 0}));

    // The exclusive open of a regular file in place of /dev/sr0 is refused with its own text.
    fs::remove_all(root_);
    fs::create_directories(root_ / "dev");
    AddBlockDevice("sr0", "5\n");
    std::ofstream(root_ / "class" / "block" / "sr0" / "dev") << "11:0\n";
    std::ofstream(root_ / "dev" / "sr0") << "not a drive";
    LinuxTransport transport(root_, root_ / "dev", root_ / "status");
    const OpenOutcome exclusive = transport.Open({'0', 0, 0, 0}, OpenMode::Exclusive);
    EXPECT_EQ(exclusive.handle, nullptr);
    EXPECT_EQ(exclusive.errorCode, kNodeNotTheDrive);
    EXPECT_EQ(transport.ErrorText(exclusive.errorCode),
              "The device node is not the drive the system lists (a link, a file or another "
              "device); it was not opened.");
}

TEST_F(FakeSysfs, RightsToWriteComeFromTheEffectiveCapabilities) {
    LinuxTransport transport(root_, root_ / "dev", root_ / "status");
    EXPECT_FALSE(transport.MayWriteToDrives());  // no status file: no proof of the right
    EXPECT_EQ(transport.WriteRightsHint(),
              "Run this program as root (or with the CAP_SYS_RAWIO capability) and try again.");

    std::ofstream(root_ / "status") << "Name:\tfwpak\nCapInh:\t0000000000000000\n"
                                       "CapPrm:\t000001ffffffffff\nCapEff:\t0000000000020000\n";
    EXPECT_TRUE(transport.MayWriteToDrives());
}

TEST(EffectiveCapability, ReadsOnlyTheEffectiveSet) {
    struct Case {
        const char* status;
        bool rawIo;
    };
    const Case cases[] = {
        {"CapEff:\t000001ffffffffff\n", true},                              // root
        {"CapEff:\t0000000000020000", true},                                // CAP_SYS_RAWIO alone
        {"CapEff:\t0000000000010000\n", false},                             // its neighbour only
        {"CapPrm:\t000001ffffffffff\nCapEff:\t0000000000000000\n", false},  // permitted only
        {"CapBnd:\t000001ffffffffff\n", false},                             // no CapEff line
        {"CapEff:\tzz\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EffectiveCapability(c.status, kCapSysRawIo), c.rawIo) << c.status;
    }
    EXPECT_FALSE(EffectiveCapability("CapEff:\tffffffffffffffff\n", 64));
}

}  // namespace
}  // namespace fwpak::drive::linuxos
