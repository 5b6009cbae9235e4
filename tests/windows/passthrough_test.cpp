// The pass-through transport: the request block it fills, checked at fixed offsets; the scan,
// the opens and whole flashes of each method through it, with a double of the system calls
// answering from simulated drives.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/Main.h"
#include "app/Texts.h"
#include "drive/Cddrives.h"
#include "drive/windows/PassThroughBlock.h"
#include "drive/windows/PassThroughTransport.h"
#include "support/FlashFixture.h"
#include "support/FlashScript.h"
#include "support/Packages.h"
#include "tests/windows/BlockLayout.h"
#include "tests/windows/SimPassThroughSystem.h"
#include "tests/windows/SimulatedDrives.h"

namespace fwpak::test {
namespace {

using drive::DataDirection;
using drive::windows::PassThroughBlock;

// The first five members describe one command, and dataIn is the direction byte the filled block
// must then hold: 1 for In, 0 for Out.
struct BlockCase {
    const char* name;
    std::array<uint8_t, 12> cdb;
    DataDirection direction;
    uint32_t length;
    uint16_t timeout;
    uint8_t dataIn;
};

// The lengths agree with the CDBs: byte 4 of the inquiry is 0x80, so 128 bytes, and bytes 6 to 8
// of the write are 00 40 00, so 16384. The last two cases move no data but differ in direction,
// which shows that the direction byte follows the command's direction and not its length. The burn
// also has a timeout of its own, 180 instead of 60, so a fixed timeout in the block would fail
// here.
const BlockCase kBlockCases[] = {
    {"inquiry", {0x12, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}, DataDirection::In, 128, 60, 1},
    {"write buffer",
     {0x3B, 0x05, 0x01, 0, 0x40, 0, 0, 0x40, 0, 0, 0, 0},
     DataDirection::Out,
     16384,
     60,
     0},
    {"burn", {0x3B, 0x05, 0x01, 0, 0, 0, 0, 0, 0, 0x80, 0, 0}, DataDirection::Out, 0, 180, 0},
    {"no data", {0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, DataDirection::In, 0, 60, 1},
};

TEST(PassThroughBlockTest, FieldsStandAtTheirOffsets) {
    static std::array<uint8_t, 16384> buffer{};
    for (const BlockCase& c : kBlockCases) {
        SCOPED_TRACE(c.name);
        // With length 0 the span is empty but still starts at buffer.data(), so the check of the
        // buffer pointer below holds for the commands without data as well.
        drive::ScsiCommand command{c.cdb, c.direction, std::span<uint8_t>(buffer.data(), c.length),
                                   c.timeout};
        PassThroughBlock block;
        std::memset(&block, 0xAA, sizeof block);  // whatever the last command left
        drive::windows::FillPassThroughBlock(block, command, {'D', 0, 0, 0});
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(&block),
                                             sizeof block);

        // The size is asserted before anything is read, because the checks below index the block
        // at the layout's offsets and would run past its end if it were smaller.
        ASSERT_EQ(bytes.size(), kBlock.blockSize);
        EXPECT_EQ(ReadAt<uint16_t>(bytes, kLengthAt), kBlock.structureSize);
        EXPECT_EQ(bytes[kScsiStatusAt], 0);
        EXPECT_EQ(bytes[kPathIdAt], 0);
        EXPECT_EQ(bytes[kTargetIdAt], 0);
        EXPECT_EQ(bytes[kLunAt], 0);
        EXPECT_EQ(bytes[kCdbLengthAt], 12);
        EXPECT_EQ(bytes[kSenseInfoLengthAt], 24);
        EXPECT_EQ(bytes[kDataInAt], c.dataIn);
        EXPECT_EQ(ReadAt<uint32_t>(bytes, kTransferLengthAt), c.length);
        EXPECT_EQ(ReadAt<uint32_t>(bytes, kTimeOutAt), c.timeout);
        EXPECT_EQ(ReadAt<uint8_t*>(bytes, kBlock.dataBuffer), buffer.data());
        // The sense area is named by its distance from the start of the block, not by a pointer,
        // so the stored value has to equal the position of that area in the layout.
        EXPECT_EQ(ReadAt<uint32_t>(bytes, kBlock.senseInfoOffset), kBlock.sense);
        EXPECT_TRUE(std::equal(c.cdb.begin(), c.cdb.end(), bytes.begin() + kBlock.cdb));
        // CDB bytes 12-15, the filler and the whole sense area are zero; so is every byte
        // between the fields (padding).
        for (std::size_t i = kBlock.cdb + 12; i < kBlock.blockSize; ++i) {
            EXPECT_EQ(bytes[i], 0) << "byte " << i;
        }
        // Bytes 9 to 11 pad the one-byte direction flag up to the next four-byte field. Assigning
        // the named fields alone would leave them at 0xAA, so these checks need the whole block to
        // be cleared first.
        EXPECT_EQ(bytes[9], 0);
        EXPECT_EQ(bytes[10], 0);
        EXPECT_EQ(bytes[11], 0);
    }
}

// A machine of simulated drives reached through the pass-through transport.
struct PassThroughMachine {
    // The order of the members matters: each one below is built from the one above it, and C++
    // initialises members in the order of their declaration. Moving one up would hand it an object
    // that is not yet constructed.
    drive::sim::SimMachine machine;
    SimPassThroughSystem system{machine};
    drive::windows::PassThroughTransport transport{system};
    // The same, known to the program as simulated drives, to which stand-in profile code may go.
    SimulatedDrives simulated{transport};
};

// Keeps the texts instead of showing them, in the order they came, with plain messages and error
// boxes apart, so a test can check both the number and the sequence.
struct RecordedMessages : drive::DriveMessages {
    void ShowMessage(const std::string& text) override { plain.push_back(text); }
    void ShowErrorBox(const std::string& text) override { boxes.push_back(text); }
    std::vector<std::string> plain, boxes;
};

// Gives the system's own text for an error code, so the expected messages follow the language of
// the machine the tests run on. The text keeps the line break the system ends it with. If the call
// fails, its length is 0 and the result is an empty string.
std::string FormatMessageText(DWORD code) {
    char buffer[80] = {};
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0, buffer, 80, nullptr);
    return std::string(buffer, length);
}

TEST(PassThroughTransportTest, ScanKeepsTheCdLettersInListOrderAndOpensThemReadWriteShareRead) {
    PassThroughMachine m;
    m.machine.Add(SampleDrive());
    m.machine.Add(SampleDrive());
    RecordedMessages messages;
    drive::CDDrives drives(m.transport, messages);

    ASSERT_EQ(drives.Count(), 2);
    EXPECT_EQ(drives.Item(0)->Line(), "0-0-0 D: NORDA   DVD-ROM KRV-204 A120");
    EXPECT_EQ(drives.Item(1)->Letter(), 'E');
    // Two opens for two drives: the scan and the list together open each drive once and keep using
    // that handle. The assertion also guards the indexing of opened below.
    ASSERT_EQ(m.system.opened.size(), 2u);
    EXPECT_EQ(m.system.opened[0].path, "\\\\.\\D:");
    // 0xC0000000 is GENERIC_READ | GENERIC_WRITE and the share mode 1 below is FILE_SHARE_READ.
    // They are written as numbers so that the test pins the values passed to the system.
    EXPECT_EQ(m.system.opened[0].access, 0xC0000000u);
    EXPECT_EQ(m.system.opened[0].shareMode, 1u);
    // 0x4D014 is IOCTL_SCSI_PASS_THROUGH_DIRECT. Listing the drives sends no other control code,
    // so it takes no volume lock.
    for (uint32_t code : m.system.codes) EXPECT_EQ(code, 0x4D014u);
    EXPECT_TRUE(messages.plain.empty());
}

TEST(PassThroughTransportTest, AFailedOpenShowsTheOpenErrorThenTheSystemText) {
    PassThroughMachine m;
    drive::sim::SimDriveConfig locked = SampleDrive();
    locked.openError = ERROR_ACCESS_DENIED;
    m.machine.Add(locked);
    m.machine.Add(SampleDrive());
    RecordedMessages messages;
    drive::CDDrives drives(m.transport, messages);

    // The drive that could not be opened is left out, and the scan still goes on to the next one.
    EXPECT_EQ(drives.Count(), 1);
    ASSERT_EQ(messages.plain.size(), 2u);
    EXPECT_EQ(messages.plain[0], "Error opening: 5, Drive: \\\\.\\D:");
    const std::string text = FormatMessageText(ERROR_ACCESS_DENIED);
    // An empty system text would let the next comparison pass without showing that the text was
    // appended.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(messages.plain[1], "SenseCode: 00 00 00, 00, Error: 5, " + text);
}

TEST(PassThroughTransportTest, AFailedCommandAfterAFailedOpenShowsTheSystemTextOfItsError) {
    PassThroughMachine m;
    drive::sim::SimDriveConfig locked = SampleDrive();
    locked.openError = ERROR_ACCESS_DENIED;
    m.machine.Add(locked);
    m.machine.Add(SampleDrive());
    RecordedMessages messages;
    drive::CDDrives drives(m.transport, messages);
    // Drops the two messages of the failed open, so that the count below covers the command alone.
    messages.plain.clear();

    // The simulated transport failure comes back as the control call's error 5.
    m.machine.Drive(1).InjectFault({0x00, 1, drive::sim::Fault::Kind::TransportFailure});
    // The locked drive D was not kept, so the list's current drive is the machine's second one,
    // index 1, where the fault was set. The command's first byte, 0x00, is the operation code the
    // fault names.
    EXPECT_EQ(drives.Current()->SendCommand({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 0), 0);
    EXPECT_FALSE(drives.Current()->Delivered());
    ASSERT_EQ(messages.plain.size(), 1u);
    EXPECT_EQ(messages.plain[0],
              "SenseCode: 00 00 00, 00, Error: 5, " + FormatMessageText(ERROR_ACCESS_DENIED));
}

// The driver's DataTransferLength says how much came in: a READ BUFFER that ends GOOD with
// less than it asked for fails with the count in words, and the buffer holds nothing past it.
TEST(PassThroughTransportTest, AShortReadBufferFailsAndSaysHowMuchCame) {
    PassThroughMachine m;
    m.machine.Add(SampleDrive());
    RecordedMessages messages;
    drive::CDDrives drives(m.transport, messages);
    drive::CDDrive& device = *drives.Current();
    // The fill of 0x5A differs from zero, so the check of the tail below proves that the last 4096
    // bytes were cleared and not merely left alone.
    std::vector<uint8_t> buffer(16384, 0x5A);
    device.SetDataBuffer(buffer.data(), static_cast<uint32_t>(buffer.size()));

    drive::sim::Fault cut{0x3C, 1, drive::sim::Fault::Kind::ShortTransfer};
    cut.transferred = 12288;
    m.machine.Drive(0).InjectFault(cut);
    // Bytes 6 to 8 are 00 40 00, a request for 16384 bytes. The fault cuts the answer to 12288,
    // which is 4096 short.
    const std::array<uint8_t, 12> readBuffer{0x3C, 0x01, 0x01, 0, 0, 0, 0, 0x40, 0, 0, 0, 0};
    EXPECT_EQ(device.SendCommand(readBuffer, drive::kDirectionIn, 16384), 0);
    EXPECT_FALSE(device.Succeeded());
    EXPECT_EQ(device.LastTransferredIn(), 12288u);
    EXPECT_EQ(device.LastError(), drive::kErrorShortTransfer);
    EXPECT_EQ(device.LastFailure().errorText,
              "The drive sent 12288 of the 16384 bytes the command asked for.");
    EXPECT_TRUE(
        std::all_of(buffer.begin() + 12288, buffer.end(), [](uint8_t b) { return b == 0; }));

    // The whole answer passes.
    EXPECT_EQ(device.SendCommand(readBuffer, drive::kDirectionIn, 16384), 1);
    // The fault hit only the first command. The same request now succeeds on the same device, so
    // the earlier failure and its count do not linger.
    EXPECT_TRUE(device.Succeeded());
    EXPECT_EQ(device.LastTransferredIn(), 16384u);
}

// The double follows the system's sharing rules (CreateFile): an open must share the access of
// every handle open on the volume, and allow theirs.
TEST(SimPassThroughSystemTest, OpensFollowTheSharingRules) {
    constexpr uint32_t R = GENERIC_READ, W = GENERIC_WRITE;
    constexpr uint32_t kShareR = FILE_SHARE_READ, kShareRW = FILE_SHARE_READ | FILE_SHARE_WRITE;
    // Each case opens the same drive twice; expectedError is the result of the second open, with 0
    // meaning granted. In the first case the second open asks to write while the first shares
    // reading only, so it is refused. In the last, the second open asks for no access at all, and
    // such an open is not held back by the first one's share mode of 0.
    const struct {
        const char* name;
        uint32_t firstAccess, firstShare, secondAccess, secondShare;
        uint32_t expectedError;
    } cases[] = {
        {"the flash's second open beside the list's handle", R | W, kShareR, R | W, kShareR,
         ERROR_SHARING_VIOLATION},
        {"a reader beside the list's handle", R | W, kShareR, R, kShareRW, 0},
        {"a writer that shares reading only beside a reader", R, kShareRW, R | W, kShareR, 0},
        {"a reader that lets no one write beside a writer", R | W, kShareRW, R, kShareR,
         ERROR_SHARING_VIOLATION},
        {"two readers that share reading", R, kShareR, R, kShareR, 0},
        {"an open for no data beside one that shares nothing", R | W, 0, 0, kShareRW, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each case, so that no handle of an earlier case takes part in the
        // sharing check.
        PassThroughMachine m;
        m.machine.Add(SampleDrive());
        const auto first = m.system.OpenDevice("\\\\.\\D:", c.firstAccess, c.firstShare);
        ASSERT_NE(first.handle, drive::windows::kNoDevice);
        const auto second = m.system.OpenDevice("\\\\.\\D:", c.secondAccess, c.secondShare);
        EXPECT_EQ(second.lastError, c.expectedError);
        // The handle and the error code must agree: a refused open returns no handle, and a
        // granted one reports error 0.
        EXPECT_EQ(second.handle == drive::windows::kNoDevice, c.expectedError != 0);
        // Once the others are closed, the second open is granted.
        m.system.CloseDevice(first.handle);
        if (second.handle != drive::windows::kNoDevice) m.system.CloseDevice(second.handle);
        EXPECT_NE(m.system.OpenDevice("\\\\.\\D:", c.secondAccess, c.secondShare).handle,
                  drive::windows::kNoDevice);
    }
}

// With the drive list's handle open, the program's own second open of the drive for a flash is
// a sharing violation: a flash must use the list's handle.
TEST(PassThroughTransportTest, ASecondOpenOfAListedDriveIsASharingViolation) {
    PassThroughMachine m;
    m.machine.Add(SampleDrive());
    RecordedMessages messages;
    drive::CDDrives drives(m.transport, messages);
    ASSERT_EQ(drives.Count(), 1);

    // The letter and mode are valid, and the list's handle is what stands in the way: it was
    // opened for reading and writing and shares reading only, while this open asks to write too.
    const auto second = m.transport.Open({'D', 0, 0, 0}, drive::OpenMode::Exclusive);
    EXPECT_EQ(second.handle, nullptr);
    EXPECT_EQ(second.errorCode, uint32_t{ERROR_SHARING_VIOLATION});
    // The flash's own way: the list's handle, locked for the run and unlocked after it.
    EXPECT_EQ(drives.Current()->OpenExclusive(), 0u);
    EXPECT_TRUE(m.system.Locked(0));
    EXPECT_EQ(m.system.opened.size(), 2u);  // the list's open and the refused one only
    drives.Current()->CloseExclusive();
    EXPECT_FALSE(m.system.Locked(0));
    // The whole traffic in order: one pass-through command from listing the drive, then
    // FSCTL_LOCK_VOLUME and FSCTL_UNLOCK_VOLUME. The refused open adds no code.
    EXPECT_EQ(m.system.codes, (std::vector<uint32_t>{0x4D014, 0x00090018, 0x0009001C}));
}

// Whole flashes through the pass-through code.
constexpr std::array<uint8_t, 4> kProfileChip{0xBF, 0xD7, 0x00, 0x03};
constexpr std::array<uint8_t, 4> kCriticalChip{0x37, 0x8C, 0x00, 0x00};
// 49152 bytes, a whole multiple of the 16384 bytes a write command carries in kBlockCases.
constexpr uint32_t kImageSize = 3 * 16384;

// Builds the exact command sequence a flash must send. Plain writes the image, reads it back,
// burns and ends with an inquiry. Profile first reads the flash id and writes 1004 bytes of
// profile at 0. Critical writes 1284 bytes at 0x80000 instead, and reads the profile back between
// writing the image and reading it.
std::vector<Sent> CompleteRun(app::FlashMethod method) {
    FlashScript script;
    script.Quiet();
    if (method == app::FlashMethod::Profile) script.ReadFlashId().WriteProfile(0, 1004);
    if (method == app::FlashMethod::Critical) script.ReadFlashId().WriteProfile(0x80000, 1284);
    script.WriteImage(kImageSize);
    if (method == app::FlashMethod::Critical) script.EntryCritical().ReadProfile(1284);
    script.ReadImage(kImageSize).Burn(0x80).Inquiry();
    return script.Commands();
}

// Empty on purpose: it only carries the flash method as the test's parameter.
class PassThroughFlashTest : public ::testing::TestWithParam<app::FlashMethod> {};

TEST_P(PassThroughFlashTest, AWholeFlashRunsThroughTheRequestBlocks) {
    const app::FlashMethod method = GetParam();
    PassThroughMachine m;
    drive::sim::SimDriveConfig config = SampleDrive();
    // Plain gets the profile chip's id too, which has no effect on its run, because its expected
    // sequence holds no read of the flash id.
    config.flashId = method == app::FlashMethod::Critical ? kCriticalChip : kProfileChip;
    drive::sim::SimDrive& drive = m.machine.Add(config);
    const std::vector<uint8_t> image = SampleImage(kImageSize, method);
    const std::vector<uint8_t> region = MakeRegion(SampleFields(), image);

    ui::HeadlessBackend backend;
    ui::Application application{backend};
    platform::FakePlatform platform;
    application.SetTitle(app::ApplicationTitle);
    // Queued before the form is built, since the warning comes up while the constructor runs.
    backend.AnswerYes();  // the warning
    app::TFlashForm form(app::FormServices{application, platform, m.simulated,
                                           package::PackageView(region), app::FirstEdition()});
    ASSERT_NE(form.CurDrive, nullptr);
    // The log, the blocks and the codes are cleared together, because they are compared with each
    // other after the flash and the start-up commands would shift them. The list of opens is kept,
    // so that its size of 1 below shows the flash opened nothing itself.
    drive.ClearLog();
    m.system.blocks.clear();
    m.system.codes.clear();

    // Answers are queued in the order the boxes appear: the confirmation before the flash, then
    // the offer to restart after it.
    backend.Answer(ui::Answer::Yes);  // the confirmation
    backend.Answer(ui::Answer::No);   // no restart
    form.FlashButton.UserClick();

    ASSERT_FALSE(backend.statusCaptions.empty());
    EXPECT_EQ(backend.statusCaptions.back(), "Flash Completed.");
    EXPECT_EQ(SentTo(drive), CompleteRun(method));
    EXPECT_TRUE(drive.FlashMemory().Holds(0, image));
    // Through the drive list's handle, its volume locked from before the first command to after
    // the last.
    EXPECT_EQ(m.system.opened.size(), 1u);
    // The codes also hold the lock and the unlock, which carry no request block, so they outnumber
    // the blocks. The assertion keeps front and back from being read on an empty list.
    ASSERT_GE(m.system.codes.size(), 2u);
    EXPECT_EQ(m.system.codes.front(), 0x00090018u);
    EXPECT_EQ(m.system.codes.back(), 0x0009001Cu);
    EXPECT_FALSE(m.system.Locked(0));

    // One block per command, each carrying exactly what the drive received.
    ASSERT_EQ(m.system.blocks.size(), drive.Log().size());
    // Pairs by position: block i belongs to the i-th command the drive logged, which the equal
    // sizes asserted above make possible.
    for (std::size_t i = 0; i < drive.Log().size(); ++i) {
        const auto& logged = drive.Log()[i];
        const std::span<const uint8_t> block(m.system.blocks[i]);
        SCOPED_TRACE(i);
        EXPECT_EQ(ReadAt<uint16_t>(block, kLengthAt), kBlock.structureSize);
        EXPECT_EQ(block[kCdbLengthAt], 12);
        EXPECT_EQ(block[kSenseInfoLengthAt], 24);
        EXPECT_EQ(block[kDataInAt], logged.direction == DataDirection::In ? 1 : 0);
        EXPECT_EQ(ReadAt<uint32_t>(block, kTransferLengthAt), logged.length);
        EXPECT_EQ(ReadAt<uint32_t>(block, kTimeOutAt), logged.timeoutSeconds);
        EXPECT_EQ(ReadAt<uint32_t>(block, kBlock.senseInfoOffset), kBlock.sense);
        EXPECT_TRUE(std::equal(logged.cdb.begin(), logged.cdb.end(), block.begin() + kBlock.cdb));
        EXPECT_TRUE(std::all_of(block.begin() + kBlock.cdb + 12, block.end(),
                                [](uint8_t b) { return b == 0; }));
    }
}

// Another program has the drive's volume open (an explorer window on the disc, a burning
// application): the lock is refused, the user is told so, and nothing is asked or sent.
TEST(PassThroughFlashGuard, AVolumeInUseByAnotherProgramIsNotFlashed) {
    PassThroughMachine m;
    drive::sim::SimDrive& drive = m.machine.Add(SampleDrive());
    const std::vector<uint8_t> region =
        MakeRegion(SampleFields(), SampleImage(kImageSize, app::FlashMethod::Plain));
    ui::HeadlessBackend backend;
    ui::Application application{backend};
    platform::FakePlatform platform;
    application.SetTitle(app::ApplicationTitle);
    backend.AnswerYes();  // the warning
    app::TFlashForm form(app::FormServices{application, platform, m.simulated,
                                           package::PackageView(region), app::FirstEdition()});
    ASSERT_NE(form.CurDrive, nullptr);
    // Opened after the form, so that start-up has already listed the drive. It must share writing,
    // because the list's handle has write access; otherwise this open would itself be refused and
    // the lock never tried.
    const auto reader =
        m.system.OpenDevice("\\\\.\\D:", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(reader.handle, drive::windows::kNoDevice);
    drive.ClearLog();
    // Start-up has already shown its warning, so only the boxes added from here on count.
    const std::size_t shownBefore = backend.shown.size();

    backend.Answer(ui::Answer::Yes);
    // The Yes queued above is there for a confirmation that must not come: a single new box, the
    // refusal, shows that the flash stopped before asking.
    form.FlashButton.UserClick();

    EXPECT_TRUE(drive.Log().empty());
    EXPECT_FALSE(m.system.Locked(0));
    ASSERT_EQ(backend.shown.size(), shownBefore + 1);  // no confirmation
    EXPECT_EQ(backend.shown.back().text,
              "The drive \\\\.\\D:" + std::string(app::DriveInUse) + "\nError: 5, " +
                  FormatMessageText(ERROR_ACCESS_DENIED) + "\n" + app::DriveInUseHint);
}

INSTANTIATE_TEST_SUITE_P(EachMethod, PassThroughFlashTest,
                         ::testing::Values(app::FlashMethod::Critical, app::FlashMethod::Profile,
                                           app::FlashMethod::Plain),
                         [](const auto& info) {
                             // The names become part of the test names, where GoogleTest wants
                             // them unique and made of letters, digits or underscores. A further
                             // flash method needs its own case, since the default would name it
                             // Plain a second time.
                             switch (info.param) {
                                 case app::FlashMethod::Critical:
                                     return std::string("Critical");
                                 case app::FlashMethod::Profile:
                                     return std::string("Profile");
                                 default:
                                     return std::string("Plain");
                             }
                         });

}  // namespace
}  // namespace fwpak::test
