// What a flash is careful of besides failed commands: the question before an empty profile is
// written (asked by fwpak-cli, never by the window), and the window's warning before its
// confirmation when the computer runs on a low battery.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/FlashFixture.h"

namespace fwpak::test {
namespace {

using Cdb = std::array<uint8_t, 12>;
using FlashId = std::array<uint8_t, 4>;

// A critical-method package on a drive whose chip (12 34 56 78) no profile entry names.
FlashSetup UnknownChipSetup() {
    FlashSetup setup;
    setup.image = SampleImage(3 * 16384, app::FlashMethod::Critical);
    setup.drive.flashId = {0x12, 0x34, 0x56, 0x78};
    return setup;
}

std::vector<Cdb> SentCdbs(FlashFixture& fixture) {
    std::vector<Cdb> cdbs;
    for (const auto& command : fixture.Drive().Log()) cdbs.push_back(command.cdb);
    return cdbs;
}

// Refused, the click ends with the drive's answer to Read Flash ID: the commands before it only
// quiet the drive, nothing is written to it, no phase is called failed, the flash is declined.
TEST(EmptyProfileQuestion, ARefusalEndsTheRunBeforeAnythingIsWrittenToTheDrive) {
    FlashFixture fixture(UnknownChipSetup());
    std::vector<FlashId> asked;
    fixture.Form().AskBeforeEmptyProfile([&asked](const FlashId& flashId) {
        asked.push_back(flashId);
        return false;
    });
    fixture.Click({ui::Answer::Yes});  // the confirmation; no restart is offered

    EXPECT_EQ(asked, (std::vector<FlashId>{{0x12, 0x34, 0x56, 0x78}}));
    EXPECT_EQ(SentCdbs(fixture), (std::vector<Cdb>{
                                     {0x1B, 0, 0, 0, 0x03, 0, 0, 0, 0, 0, 0, 0},
                                     {0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                     {0x4E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                     {0x4E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                     {0x1B, 0, 0, 0, 0x00, 0, 0, 0, 0, 0, 0, 0},
                                     {0xDF, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                 }));
    EXPECT_TRUE(fixture.Drive().Profile().empty());
    EXPECT_FALSE(fixture.Drive().Burned());
    EXPECT_EQ(fixture.Form().LastFlash(), app::FlashResult::Declined);
    EXPECT_EQ(fixture.backend.statusCaptions.back(), "Write profile to drive's DRAM... ");
    EXPECT_TRUE(fixture.Messages().empty());

    // The next click asks again, and a yes then lets the run go on.
    fixture.ForgetRecords();
    fixture.Form().AskBeforeEmptyProfile([](const FlashId&) { return true; });
    fixture.Click();
    EXPECT_EQ(fixture.Form().LastFlash(), app::FlashResult::Completed);
    EXPECT_EQ(fixture.Drive().Profile(), (std::vector<uint8_t>{0xFF, 0xFF, 0x00, 0x00}));
    EXPECT_TRUE(fixture.Drive().Burned());
}

// The window asks nothing: the empty profile is written and burnt, as ever. A chip the table
// knows is never asked about.
TEST(EmptyProfileQuestion, OnlyAnUnknownChipIsAskedAboutAndTheWindowAsksNothing) {
    {
        FlashFixture window(UnknownChipSetup());
        window.Click();
        EXPECT_EQ(window.Form().LastFlash(), app::FlashResult::Completed);
        EXPECT_EQ(window.Drive().Profile(), (std::vector<uint8_t>{0xFF, 0xFF, 0x00, 0x00}));
        EXPECT_TRUE(window.Drive().Burned());
    }
    {
        FlashSetup known = UnknownChipSetup();
        known.drive.flashId = {0x37, 0x8C, 0x00, 0x01};
        FlashFixture fixture(known);
        int asked = 0;
        fixture.Form().AskBeforeEmptyProfile([&asked](const FlashId&) {
            ++asked;
            return false;
        });
        fixture.Click();
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(fixture.Form().LastFlash(), app::FlashResult::Completed);
    }
}

TEST(LowBatteryWarning, ComesBeforeTheConfirmationOnlyOnALowBatteryAndARealDrive) {
    const char* const warning =
        "The computer runs on its battery at 12 %.\nIf the battery runs out during the flash, "
        "the drive will not work any more.\nConnect the mains before you go on.";
    struct Case {
        const char* name;
        platform::PowerState power;
        bool realLooking;
        std::optional<std::string> warned;
    };
    const Case cases[] = {
        {"mains", {false, std::nullopt}, true, std::nullopt},
        {"battery at 12 %", {true, 12}, true, warning},
        {"battery, charge unknown",
         {true, std::nullopt},
         true,
         "The computer runs on its battery, whose charge could not be read.\nIf the battery runs "
         "out during the flash, the drive will not work any more.\nConnect the mains before you "
         "go on."},
        {"battery at the safe level", {true, 25}, true, std::nullopt},
        {"simulated drive on a low battery", {true, 12}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlashSetup setup;
        setup.realLooking = c.realLooking;
        FlashFixture fixture(setup);
        fixture.platform.power = c.power;
        fixture.Click();

        const auto& shown = fixture.backend.shown;
        ASSERT_GE(shown.size(), c.warned ? 2u : 1u);
        std::size_t confirmation = 0;
        if (c.warned) {
            EXPECT_EQ(shown[0].text, *c.warned);
            EXPECT_EQ(shown[0].icon, ui::Icon::Warning);
            EXPECT_EQ(shown[0].buttons, ui::Buttons::Ok);
            confirmation = 1;
        }
        EXPECT_TRUE(shown[confirmation].text.find("Update Firmware") != std::string::npos)
            << shown[confirmation].text;
        // The warning changes nothing of the flow: the confirmation decides.
        EXPECT_EQ(fixture.Form().LastFlash(), app::FlashResult::Completed);
    }
}

}  // namespace
}  // namespace fwpak::test
