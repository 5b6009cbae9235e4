// The computer's power from a power supply tree of the test's own, and what fwpak-cli flash
// makes of it: on a battery below the safe level it refuses unless --allow-low-battery.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "cli/FlashConsent.h"
#include "platform/linux/PowerSupplies.h"

namespace fwpak {
namespace {

namespace fs = std::filesystem;

// One supply: its file name and content ("type" -> "Battery").
using Supply = std::map<std::string, std::string>;

TEST(PowerSupplies, MainsOnlineOrASystemBatteryDecides) {
    struct Case {
        const char* name;
        std::map<std::string, Supply> supplies;
        bool onBattery;
        std::optional<int> percent;
        bool refused;  // by fwpak-cli flash without --allow-low-battery
    };
    const Case cases[] = {
        {"no supplies (a desktop)", {}, false, std::nullopt, false},
        {"mains online, battery low",
         {{"AC", {{"type", "Mains"}, {"online", "1"}}},
          {"BAT0", {{"type", "Battery"}, {"capacity", "5"}}}},
         false,
         5,
         false},
        {"mains offline, battery low",
         {{"AC", {{"type", "Mains"}, {"online", "0"}}},
          {"BAT0", {{"type", "Battery"}, {"capacity", "12"}}}},
         true,
         12,
         true},
        {"battery at the safe level",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "25"}}}},
         true,
         25,
         false},
        {"no mains supply listed, the battery charging",
         {{"BAT0", {{"type", "Battery"}, {"status", "Charging"}, {"capacity", "8"}}}},
         false,
         8,
         false},
        {"no mains supply listed, the battery discharging",
         {{"BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "8"}}}},
         true,
         8,
         true},
        {"battery without a capacity", {{"BAT0", {{"type", "Battery"}}}}, true, std::nullopt, true},
        {"two batteries: their mean",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "10"}}},
          {"BAT1", {{"type", "Battery"}, {"capacity", "50"}}}},
         true,
         30,
         false},
        {"USB supply online",
         {{"usb", {{"type", "USB"}, {"online", "1"}}},
          {"BAT0", {{"type", "Battery"}, {"capacity", "3"}}}},
         false,
         3,
         false},
        {"a mouse's battery is not the computer's",
         {{"hid", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "1"}}}},
         false,
         std::nullopt,
         false},
        {"an absent battery",
         {{"BAT0", {{"type", "Battery"}, {"present", "0"}}}},
         false,
         std::nullopt,
         false},
    };
    const fs::path root =
        fs::temp_directory_path() / ("fwpak-power-" + std::to_string(std::random_device{}()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        fs::create_directories(root);
        for (const auto& [name, files] : c.supplies) {
            fs::create_directories(root / name);
            for (const auto& [file, content] : files)
                std::ofstream(root / name / file) << content << "\n";
        }
        const platform::PowerState power = platform::linuxos::ReadPowerSupplies(root);
        EXPECT_EQ(power.onBattery, c.onBattery);
        EXPECT_EQ(power.batteryPercent, c.percent);

        std::vector<cli::AllowedByFlag> allowed;
        const auto refusal = cli::PowerRefusal(power, {}, allowed);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_NE(refusal->find("add --allow-low-battery to flash anyway"), std::string::npos)
                << *refusal;
            cli::ConsentFlags flags;
            flags.lowBattery = true;
            EXPECT_FALSE(cli::PowerRefusal(power, flags, allowed).has_value());
            ASSERT_EQ(allowed.size(), 1u);
            EXPECT_EQ(allowed[0].flag, "--allow-low-battery");
        }
    }
    fs::remove_all(root);
    EXPECT_FALSE(platform::linuxos::ReadPowerSupplies(root / "missing").onBattery);
    std::vector<cli::AllowedByFlag> none;
    EXPECT_EQ(*cli::PowerRefusal({true, 12}, {}, none),
              "the computer runs on its battery at 12 %, below 25 %: a flash cut off by an empty "
              "battery leaves the drive without working firmware; connect the mains and try "
              "again, or add --allow-low-battery to flash anyway");
}

}  // namespace
}  // namespace fwpak
