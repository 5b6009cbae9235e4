// The pass-through transport on Wine's real system calls, in two prepared set-ups: an NT-mode
// prefix without CD drive letters, and the same prefix with 23 drive letters of which one is a
// CD drive that opens but has no drive behind it.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "app/Main.h"
#include "app/Texts.h"
#include "drive/Cddrives.h"
#include "drive/NativeTransport.h"
#include "drive/windows/DriveRoots.h"
#include "drive/windows/PassThroughTransport.h"
#include "drive/windows/Win32PassThroughSystem.h"
#include "platform/windows/PlatformId.h"
#include "support/FlashFixture.h"
#include "support/Packages.h"
#include "tests/windows/WineScenario.h"

namespace fwpak::test {
namespace {

struct RecordedMessages : drive::DriveMessages {
    void ShowMessage(const std::string& text) override { plain.push_back(text); }
    void ShowErrorBox(const std::string& text) override { boxes.push_back(text); }
    std::vector<std::string> plain, boxes;
};

// Start-up of a flasher for the sample drive on this machine's drives; the error box it ends
// with, or empty.
std::string StartUpErrorBox(drive::Transport& transport) {
    const std::vector<std::string> texts = StartUpTexts(transport);
    return texts.empty() ? std::string() : texts.back();
}

TEST(PassThroughWineTest, WithoutCdLettersTheScanFindsNoneAndStartUpSaysSo) {
    FWPAK_REQUIRE_SCENARIO("nt");
    EXPECT_TRUE(platform::windows::IsNtFamily());
    const auto transport = drive::MakeNativeTransport();
    ASSERT_TRUE(transport->PassThrough());
    EXPECT_TRUE(transport->Scan().empty());
    const std::string box = StartUpErrorBox(*transport);
    EXPECT_TRUE(box.ends_with("\nCan't find ATAPI Drive !\n")) << box;
}

TEST(PassThroughWineTest, AMissingLetterShowsTheOpenErrorAndTheSystemText) {
    FWPAK_REQUIRE_SCENARIO("nt");
    drive::windows::Win32PassThroughSystem system;
    drive::windows::PassThroughTransport transport(system);
    RecordedMessages messages;
    drive::ChannelState channel(transport, messages);
    drive::CDDrive device(channel, 'Q', 0, 0, 0);

    EXPECT_EQ(device.OpenResult(), drive::kOpenDeviceFailed);
    ASSERT_EQ(messages.plain.size(), 2u);
    const std::string code = std::to_string(device.LastError());
    EXPECT_EQ(messages.plain[0], "Error opening: " + code + ", Drive: \\\\.\\Q:");
    EXPECT_EQ(messages.plain[1].rfind("SenseCode: 00 00 00, 00, Error: " + code + ", ", 0), 0u)
        << messages.plain[1];
}

TEST(PassThroughWineTest, TheWholeListOfManyDrivesIsReadAndTheCdLetterOpensButDoesNotAnswer) {
    FWPAK_REQUIRE_SCENARIO("nt-cd");
    drive::windows::Win32PassThroughSystem system;
    // More drives than an 80-character list holds.
    const std::string list = system.LogicalDriveStrings();
    EXPECT_GT(list.size(), 80u);
    const auto roots = drive::windows::WalkDriveRoots(list);
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots.back(), "Z:\\");
    EXPECT_EQ(system.DriveType("X:\\"), drive::windows::kDriveCdRom);

    drive::windows::PassThroughTransport transport(system);
    const auto found = transport.Scan();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].letter, 'X');

    // It opens; the INQUIRY fails, so it is not kept. With errors shown, the failure reads the
    // system's text of the control call's error.
    RecordedMessages messages;
    drive::ChannelState channel(transport, messages);
    channel.ShowErrors = true;
    drive::CDDrive device(channel, 'X', 0, 0, 0);
    EXPECT_EQ(device.OpenResult(), drive::kOpenDeviceFailed);
    EXPECT_EQ(device.Line(), "0");
    ASSERT_EQ(messages.plain.size(), 1u) << "the open itself succeeded";
    const DWORD error = device.LastError();
    EXPECT_NE(error, 0u);
    char text[80] = {};
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, 0, text, 80, nullptr);
    const std::string systemText =
        length == 0 ? std::string("Format message failed.") : std::string(text, length);
    EXPECT_EQ(messages.plain[0],
              "SenseCode: 00 00 00, 00, Error: " + std::to_string(error) + ", " + systemText);

    const std::string box = StartUpErrorBox(transport);
    EXPECT_TRUE(box.ends_with("\nCan't find ATAPI Drive !\n")) << box;
}

}  // namespace
}  // namespace fwpak::test
