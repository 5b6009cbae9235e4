// The ASPI transport with the real loader under Wine in Windows 98 mode, in five set-ups: the
// test library of ours beside the program (two devices on simulated drives), that library
// without SendASPI32Command, one whose support information reports no completion, no library
// at all, and Wine's own library (no adapters).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "app/Main.h"
#include "app/Texts.h"
#include "app/flasherfile/ModelDatabase.h"
#include "drive/Cddrives.h"
#include "drive/NativeTransport.h"
#include "drive/windows/AspiTransport.h"
#include "platform/windows/PlatformId.h"
#include "sampledata/SampleData.h"
#include "support/FlashFixture.h"
#include "support/Packages.h"
#include "support/ScratchDirectory.h"
#include "tests/support/FakePlatform.h"
#include "tests/windows/SimulatedDrives.h"
#include "tests/windows/TestAspiControl.h"
#include "tests/windows/WineScenario.h"

namespace fwpak::test {
namespace {

using drive::windows::AspiTransport;
using drive::windows::SrbExecScsiCmd;

// Runs the drive classes against a WNASPI32.DLL loaded by the process and checks what they find,
// send and report. A test names its set-up first and skips under another one; then it makes a
// transport and opens channels or drives on it, which brings the library in. Control fetches the
// table of functions the test library exports, and through it a test reads the requests that
// arrived, looks at the simulated drives behind them and holds a request back. The log of requests
// grows across commands, so the checks count from a size noted before or from the end.
struct RecordedMessages : drive::DriveMessages {
    void ShowMessage(const std::string& text) override { plain.push_back(text); }
    void ShowErrorBox(const std::string& text) override { boxes.push_back(text); }
    std::vector<std::string> plain, boxes;
};

// Looks the library up without loading it, so it has to be called after a transport has brought
// the library into the process. A library without the control export makes it throw, which fails
// the test.
const TestAspiControl& Control() {
    const HMODULE library = GetModuleHandleA("WNASPI32.DLL");
    EXPECT_NE(library, nullptr) << "the library is loaded by the first set-up";
    using Getter = const TestAspiControl* (*)();
    const auto getter = reinterpret_cast<Getter>(
        reinterpret_cast<void*>(GetProcAddress(library, kTestAspiControlName)));
    if (getter == nullptr) throw std::runtime_error("not the test library");
    return *getter();
}

std::unique_ptr<drive::Transport> NativeAspi() {
    auto transport = drive::MakeNativeTransport();
    EXPECT_NE(dynamic_cast<AspiTransport*>(transport.get()), nullptr);
    return transport;
}

// A package region written by the builder's rules from the sample database's first model and
// its critical-method image.
std::vector<uint8_t> SampleFlasherRegion(std::vector<uint8_t>& image) {
    // The sample files serve for this call alone: the image is read into memory and the region
    // built before the directory object goes.
    ScratchDirectory dir;
    std::string error;
    if (!sampledata::WriteSampleData(dir.Path(), error)) throw std::runtime_error(error);
    const app::flasherfile::ModelDatabase database =
        app::flasherfile::ReadModelDatabase(dir.Path() / "Fwpak.INI", platform::FakePlatform());
    if (!database.Ok()) throw std::runtime_error(database.error);
    const app::flasherfile::ModelEntry model =
        app::flasherfile::NormalisedForPackage(database.models.at(0));
    const sampledata::SampleImage& sample = sampledata::SampleImages().at(0);
    image = test::ReadBytes(dir.Path() / sample.fileName);
    return MakeRegion(
        {model.model, model.inquiry, model.fwRange, model.vendor, model.note, sample.fileName, 0},
        image);
}

TEST(AspiWineTest, ThePlatformTestChoosesAspiAndTheProbeFindsBothDevicesInOrder) {
    FWPAK_REQUIRE_SCENARIO("aspi");
    EXPECT_FALSE(platform::windows::IsNtFamily());
    auto transport = NativeAspi();
    RecordedMessages messages;
    drive::CDDrives drives(*transport, messages);
    const auto& control = Control();

    // Two of the library's three devices count: the disk reports peripheral type 0.
    ASSERT_EQ(drives.Count(), 2);
    EXPECT_EQ(drives.Item(0)->Line(), "0-1-0  : NORDA   CDW-4816        A150");
    EXPECT_EQ(drives.Item(1)->Line(), "1-0-0  : OTHERCO DVD-RW 9000     1.00");
    EXPECT_EQ(drives.Item(0)->ProductId(), "NORDA   CDW-4816        ");
    EXPECT_EQ(drives.Item(0)->Revision(), "A150");
    // The disk at 0-0-0 answers as the sample model does, but is no CD/DVD device: not listed.
    ASSERT_FALSE(control.drive(kDiskHa, kDiskTarget)->Log().empty());
    // 0x12 is INQUIRY; the log was checked to be non-empty, so the loop cannot pass without
    // looking at anything.
    for (const auto& logged : control.drive(kDiskHa, kDiskTarget)->Log()) {
        EXPECT_EQ(logged.cdb[0], 0x12);
    }
    EXPECT_TRUE(messages.plain.empty());
    EXPECT_TRUE(messages.boxes.empty());

    // 40 INQUIRYs, adapter by adapter, target 0 before target 1, logical unit 0.
    const auto received = control.received();
    ASSERT_GE(received.size(), 40u);
    // Earlier requests may be in the log too, so the probe's are taken from the end. Twenty
    // adapters with two targets give 40; entry 5 is adapter 5 / 2 = 2, target 5 % 2 = 1. Adapters
    // from 2 up are refused by the library but still logged.
    const std::size_t first = received.size() - 40;
    for (std::size_t i = 0; i < 40; ++i) {
        const SrbExecScsiCmd& srb = received[first + i].bytes;
        SCOPED_TRACE(i);
        EXPECT_EQ(srb.SRB_HaId, i / 2);
        EXPECT_EQ(srb.SRB_Target, i % 2);
        EXPECT_EQ(srb.SRB_Lun, 0);
        EXPECT_EQ(srb.CDBByte[0], 0x12);
        EXPECT_EQ(srb.CDBByte[4], 0x80);
        // 0x08 for data in plus 0x40 for event notification.
        EXPECT_EQ(srb.SRB_Flags, 0x48);
        EXPECT_EQ(srb.SRB_BufLen, 128u);
    }
}

TEST(AspiWineTest, AFlasherBuiltFromTheSampleDataFlashesTheDriveBehindTheLibrary) {
    FWPAK_REQUIRE_SCENARIO("aspi");
    auto transport = NativeAspi();
    std::vector<uint8_t> image;
    const std::vector<uint8_t> region = SampleFlasherRegion(image);

    ui::HeadlessBackend backend;
    ui::Application application{backend};
    platform::FakePlatform platform;
    application.SetTitle(app::ApplicationTitle);
    backend.AnswerYes();  // the warning
    SimulatedDrives simulated(*transport);
    app::TFlashForm form(app::FormServices{application, platform, simulated,
                                           package::PackageView(region), app::FirstEdition()});
    const auto& control = Control();
    drive::sim::SimDrive& drive = *control.drive(kSampleDriveHa, kSampleDriveTarget);
    ASSERT_EQ(form.ComboBox.Count(), 1) << "the other device is never eligible";
    ASSERT_NE(form.CurDrive, nullptr);
    EXPECT_EQ(form.CurDrive->Target(), kSampleDriveTarget);
    EXPECT_EQ(form.CriticalMethod, 1);
    // The drive's log and the library's count are both taken from this point, so entry i of one
    // can be matched with entry before + i of the other.
    drive.ClearLog();
    const std::size_t before = control.received().size();

    // Both answers are queued before the click, in the order in which the dialogs ask for them.
    backend.Answer(ui::Answer::Yes);  // the confirmation
    backend.Answer(ui::Answer::No);   // no restart
    form.FlashButton.UserClick();

    ASSERT_FALSE(backend.statusCaptions.empty());
    EXPECT_EQ(backend.statusCaptions.back(), "Flash Completed.");
    EXPECT_TRUE(drive.FlashMemory().Holds(0, image));
    EXPECT_EQ(control.drive(kOtherDeviceHa, kOtherDeviceTarget)->Burned(), false);
    // The disk at 0-0-0 carries the model's identity, yet it was sent nothing but INQUIRYs.
    for (const auto& logged : control.drive(kDiskHa, kDiskTarget)->Log()) {
        EXPECT_EQ(logged.cdb[0], 0x12);
    }

    // Every request carried exactly what the drive received.
    const auto received = control.received();
    // Equal counts mean that during the flashing no request went to another device.
    ASSERT_EQ(received.size() - before, drive.Log().size());
    for (std::size_t i = 0; i < drive.Log().size(); ++i) {
        const auto& logged = drive.Log()[i];
        const SrbExecScsiCmd& srb = received[before + i].bytes;
        SCOPED_TRACE(i);
        EXPECT_EQ(srb.SRB_Cmd, 2);
        // The copies were made on arrival, so this is the status the transport sent, not the final
        // one.
        EXPECT_EQ(srb.SRB_Status, 0);
        EXPECT_EQ(srb.SRB_HaId, kSampleDriveHa);
        EXPECT_EQ(srb.SRB_Target, kSampleDriveTarget);
        // 0x50 is 0x10 for data out plus 0x40 for event notification; a command that is not data
        // in must carry it.
        EXPECT_EQ(srb.SRB_Flags, logged.direction == drive::DataDirection::In ? 0x48 : 0x50);
        EXPECT_EQ(srb.SRB_Hdr_Rsvd, 0u);
        EXPECT_EQ(srb.SRB_Lun, 0);
        EXPECT_EQ(srb.SRB_BufLen, logged.length);
        EXPECT_NE(srb.SRB_BufPointer, nullptr);
        EXPECT_EQ(srb.SRB_SenseLen, 14);
        EXPECT_EQ(srb.SRB_CDBLen, 12);
        EXPECT_NE(srb.SRB_PostProc, nullptr);
        EXPECT_TRUE(std::equal(logged.cdb.begin(), logged.cdb.end(), srb.CDBByte));
        EXPECT_TRUE(
            std::all_of(srb.CDBByte + 12, srb.CDBByte + 16, [](uint8_t b) { return b == 0; }));
        // Sense bytes left from an earlier command could look like an error of this one, so the
        // area must arrive zeroed.
        EXPECT_TRUE(
            std::all_of(srb.SenseArea, srb.SenseArea + 16, [](uint8_t b) { return b == 0; }));
    }
}

TEST(AspiWineTest, ARequestPendingAtItsTimeOutIsAbortedAndSetAsideAndTheNextGetsANewOne) {
    FWPAK_REQUIRE_SCENARIO("aspi");
    AspiTransport transport;
    RecordedMessages messages;
    drive::CDDrives drives(transport, messages);
    ASSERT_EQ(drives.Count(), 2);
    drive::CDDrive& device = *drives.Current();
    const auto& control = Control();
    // A pattern unlike the 0xEE that a late completion writes, so a stray write into this buffer
    // would show.
    std::fill_n(device.DataBuffer(), 16, uint8_t{0x11});

    device.SetTimeout(1);  // seconds, class-wide
    control.holdNext(0x3C);
    const std::size_t before = control.received().size();
    // Byte 8 of the command asks for 0x10 = 16 bytes, the length passed at the end. The result 0
    // also occurs for a clean command without data, so Delivered has to tell the two apart.
    EXPECT_EQ(device.SendCommand({0x3C, 0x01, 0x01, 0, 0, 0, 0, 0, 0x10, 0, 0, 0}, 1, 16), 0);
    EXPECT_FALSE(device.Delivered());
    EXPECT_EQ(device.Status(), 0);
    EXPECT_TRUE(device.SenseIs(0, 0, 0));
    const auto received = control.received();
    ASSERT_EQ(received.size(), before + 1);
    const void* held = received.back().address;
    ASSERT_EQ(control.aborted().size(), 1u);
    EXPECT_EQ(control.aborted().back(), held);
    // The library may still write into the request, so the transport keeps its memory instead of
    // freeing it.
    EXPECT_EQ(transport.SetAsideCount(), 1u);

    device.SetTimeout(60);
    EXPECT_EQ(device.SendCommand({0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 0), 0)
        << "a clean ASPI command without data yields its length, 0";
    EXPECT_TRUE(device.Succeeded());
    EXPECT_EQ(device.Status(), drive::kStatusGood) << "the SCSI status, not SS_COMP";
    // The pending request is still allocated, so a new one cannot have the same address.
    EXPECT_NE(control.received().back().address, held) << "a new request, not the pending one";

    // The library ends the old request late and writes into its data area: the channel's buffer
    // does not change, and the ended request is freed at the next command.
    control.releaseHeld();
    // The 0xEE bytes went into the request's own data area; had the request pointed at the
    // channel's buffer, the 0x11 pattern would be gone.
    EXPECT_TRUE(std::all_of(device.DataBuffer(), device.DataBuffer() + 16,
                            [](uint8_t b) { return b == 0x11; }));
    // Ended requests are collected when a command is sent, so the count is checked after one more.
    device.SendCommand({0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 0);
    EXPECT_TRUE(device.Succeeded());
    EXPECT_EQ(transport.SetAsideCount(), 0u);
}

TEST(AspiWineTest, ALibraryWithoutSendCommandGivesOpenResult61AndShowsNothing) {
    FWPAK_REQUIRE_SCENARIO("aspi-noentry");
    auto transport = NativeAspi();
    RecordedMessages messages;
    drive::ChannelState channel(*transport, messages);
    drive::CDDrive device(channel, ' ', 0, 1, 0);
    // The device opens its channel on construction; a missing entry point is reported as a result
    // code, not in a box.
    EXPECT_EQ(device.OpenResult(), drive::kOpenEntryMissing);
    EXPECT_TRUE(messages.plain.empty());
    EXPECT_TRUE(messages.boxes.empty());
    // GetModuleHandle takes no reference, so a null handle shows that the failed open gave back
    // its own.
    EXPECT_EQ(GetModuleHandleA("WNASPI32.DLL"), nullptr) << "the library is released";
}

TEST(AspiWineTest, SupportInformationWithoutCompletionGivesOpenResult60) {
    FWPAK_REQUIRE_SCENARIO("aspi-nosupport");
    auto transport = NativeAspi();
    RecordedMessages messages;
    drive::ChannelState channel(*transport, messages);
    drive::CDDrive device(channel, ' ', 0, 1, 0);
    // Both entry points are present here; the status byte 0 from the support call is what stops
    // the opening.
    EXPECT_EQ(device.OpenResult(), drive::kOpenSupportInfoFailed);
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_EQ(GetModuleHandleA("WNASPI32.DLL"), nullptr) << "the library is released";
}

TEST(AspiWineTest, WithoutTheLibraryEveryProbeShowsTheLoadFailureAndNothingIsFound) {
    FWPAK_REQUIRE_SCENARIO("aspi-nodll");
    auto transport = NativeAspi();
    RecordedMessages messages;
    drive::CDDrives drives(*transport, messages);
    EXPECT_EQ(drives.Count(), 0);
    EXPECT_EQ(drives.Channel().OpenResult, drive::kOpenLibraryMissing);
    // Each of the 20 x 2 probed addresses tries the load anew and shows its own box.
    ASSERT_EQ(messages.boxes.size(), 40u);
    const std::string expected =
        "Unable to load WNASPI32.DLL !\nYou can down the DLL from https://fwpak.example.org/aspi/\n"
        " and copy the DLL to system directory.\n\n";
    for (const auto& box : messages.boxes) EXPECT_EQ(box, expected);
    EXPECT_EQ(drive::windows::AspiLoadFailureText(), expected);
    EXPECT_TRUE(messages.plain.empty());
}

TEST(AspiWineTest, WinesOwnLibraryReportsNoAdaptersAndStartUpFindsNoDrive) {
    FWPAK_REQUIRE_SCENARIO("aspi-builtin");
    auto transport = NativeAspi();
    const std::vector<std::string> shown = StartUpTexts(*transport);
    // Must stop the test here: back() on an empty vector is undefined.
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back().ends_with("\nCan't find ATAPI Drive !\n")) << shown.back();
    // Only the warning and the final error box: Wine's library loads, so no load-failure box.
    EXPECT_EQ(shown.size(), 2u);
}

}  // namespace
}  // namespace fwpak::test
