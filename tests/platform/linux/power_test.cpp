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

// Each case is written out as a directory tree, read back with ReadPowerSupplies, and the
// resulting state is then given to PowerRefusal, first without the flag and then, if it refused,
// with it. The checks after the loop build the state by hand to pin the full wording of the
// refusals.
TEST(PowerSupplies, MainsOnlineOrASystemBatteryDecides) {
    struct Case {
        const char* name;
        // Supply name to its files. An empty map still gives an existing but empty root, which
        // counts as a computer without a battery.
        std::map<std::string, Supply> supplies;
        // An online supply that feeds the computer makes this false whatever the charge. With no
        // such supply listed, a battery that is "Charging" also makes it false, while one that is
        // "Discharging" or gives no status makes it true.
        bool onBattery;
        // Empty both when no battery counts and when a battery's charge is unknown; onBattery
        // tells the two apart. Only the second is refused, because an unknown charge on battery is
        // treated as too little.
        std::optional<int> percent;
        bool refused;           // by fwpak-cli flash without --allow-low-battery
        // Left empty, the text is not compared at all; it does not mean that an empty text is
        // expected.
        std::string text = "";  // what the texts say was read, where the case is about it
    };
    // At 3 % and with no status, so in the cases that use it the other supply alone decides:
    // online gives mains power and no refusal, offline or belonging to a device gives a refusal.
    const Supply lowBattery = {{"type", "Battery"}, {"capacity", "3"}};
    // Several batteries are weighed by energy and rounded down. 9 + 2 of 10 + 50 is 18 %, although
    // the plain mean of 90 and 4 would be 47 and pass. 1 + 45 of 20 + 50 is 65.7, so 65. A charge
    // is first multiplied by the design voltage: 2 of 4 Ah at 10 V is 20 of 40 Wh, and with 10 of
    // 60 Wh that makes 30 %. Without energy figures the lowest percentage counts, and one battery
    // without a charge leaves the whole unknown.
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
         true,
         "on its battery at 12 %"},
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
        {"battery without a capacity",
         {{"BAT0", {{"type", "Battery"}}}},
         true,
         std::nullopt,
         true,
         "on its battery, whose charge could not be read (BAT0: no charge given)"},
        {"a capacity above 100 is full",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "150"}}}},
         true,
         100,
         false},
        {"a capacity below 0 is empty",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "-3"}}}},
         true,
         0,
         true},
        {"a capacity that is no number",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "full"}}}},
         true,
         std::nullopt,
         true},
        {"two batteries by their energy: a full small one does not hide an empty large one",
         {{"BAT0",
           {{"type", "Battery"},
            {"capacity", "90"},
            {"energy_now", "9000000"},
            {"energy_full", "10000000"}}},
          {"BAT1",
           {{"type", "Battery"},
            {"capacity", "4"},
            {"energy_now", "2000000"},
            {"energy_full", "50000000"}}}},
         true,
         18,
         true,
         "on its batteries at 18 % (BAT0 90 %, BAT1 4 %)"},
        {"two batteries by their energy: 5 % of a small one and 90 % of a large one",
         {{"BAT0",
           {{"type", "Battery"},
            {"capacity", "5"},
            {"energy_now", "1000000"},
            {"energy_full", "20000000"}}},
          {"BAT1",
           {{"type", "Battery"},
            {"capacity", "90"},
            {"energy_now", "45000000"},
            {"energy_full", "50000000"}}}},
         true,
         65,
         false},
        {"a battery's charge in ampere hours counts by its design voltage",
         {{"BAT0",
           {{"type", "Battery"},
            {"charge_now", "2000000"},
            {"charge_full", "4000000"},
            {"voltage_min_design", "10000000"}}},
          {"BAT1", {{"type", "Battery"}, {"energy_now", "10000000"}, {"energy_full", "60000000"}}}},
         true,
         30,
         false},
        {"two batteries without energy: the lowest",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "10"}}},
          {"BAT1", {{"type", "Battery"}, {"capacity", "50"}}}},
         true,
         10,
         true},
        {"one of two batteries gives no charge",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "80"}}}, {"BAT1", {{"type", "Battery"}}}},
         true,
         std::nullopt,
         true,
         "on its batteries, whose charge could not be read (BAT0 80 %, BAT1: no charge given)"},
        {"USB supply online",
         {{"usb", {{"type", "USB"}, {"online", "1"}}}, {"BAT0", lowBattery}},
         false,
         3,
         false},
        {"USB Power Delivery online (2)",
         {{"usb", {{"type", "USB"}, {"online", "2"}}}, {"BAT0", lowBattery}},
         false,
         3,
         false},
        {"an older kernel's USB_PD supply",
         {{"usb", {{"type", "USB_PD"}, {"online", "1"}}}, {"BAT0", lowBattery}},
         false,
         3,
         false},
        {"a wireless charger",
         {{"qi", {{"type", "Wireless"}, {"online", "1"}}}, {"BAT0", lowBattery}},
         false,
         3,
         false},
        {"a UPS",
         {{"ups", {{"type", "UPS"}, {"online", "1"}}}, {"BAT0", lowBattery}},
         false,
         3,
         false},
        {"USB supply offline",
         {{"usb", {{"type", "USB"}, {"online", "0"}}}, {"BAT0", lowBattery}},
         true,
         3,
         true},
        {"a device's own charger does not feed the computer",
         {{"pad", {{"type", "USB"}, {"scope", "Device"}, {"online", "1"}}}, {"BAT0", lowBattery}},
         true,
         3,
         true},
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
    // The random number keeps test runs at the same time out of each other's tree. Nothing is
    // created until the loop.
    const fs::path root =
        fs::temp_directory_path() / ("fwpak-power-" + std::to_string(std::random_device{}()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's supplies, which would otherwise be read along with this
        // one's. On the first pass there is nothing to remove, and that is no error.
        fs::remove_all(root);
        fs::create_directories(root);
        // One directory per supply and one file per value, ended by a newline as in the kernel's
        // own tree, so the reader has to cope with that newline.
        for (const auto& [name, files] : c.supplies) {
            fs::create_directories(root / name);
            for (const auto& [file, content] : files)
                std::ofstream(root / name / file) << content << "\n";
        }
        const platform::PowerState power = platform::linuxos::ReadPowerSupplies(root);
        EXPECT_EQ(power.onBattery, c.onBattery);
        EXPECT_EQ(power.batteryPercent, c.percent);
        if (!c.text.empty()) {
            EXPECT_EQ(platform::BatteryText(power), c.text);
        }

        // New for each case, so that the count checked below concerns this case alone.
        std::vector<cli::AllowedByFlag> allowed;
        // Empty flags stand for a command line without --allow-low-battery. The limit is "below
        // 25", so a battery at exactly 25 % passes.
        const auto refusal = cli::PowerRefusal(power, {}, allowed);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_NE(refusal->find("add --allow-low-battery to flash anyway"), std::string::npos)
                << *refusal;
            cli::ConsentFlags flags;
            flags.lowBattery = true;
            EXPECT_FALSE(cli::PowerRefusal(power, flags, allowed).has_value());
            // The same list went through both calls, so a single entry shows that the refusal
            // recorded nothing and that only the use of the flag was noted.
            ASSERT_EQ(allowed.size(), 1u);
            EXPECT_EQ(allowed[0].flag, "--allow-low-battery");
        }
    }
    fs::remove_all(root);
    // The root has just been removed, so this path does not exist. A system without a power supply
    // tree counts as not on battery, and flashing is not held up.
    EXPECT_FALSE(platform::linuxos::ReadPowerSupplies(root / "missing").onBattery);
    std::vector<cli::AllowedByFlag> none;
    // The state is given as onBattery and percentage only, with no details of single batteries, so
    // the texts here carry no part in brackets such as "(BAT0: no charge given)".
    EXPECT_EQ(*cli::PowerRefusal({true, 12}, {}, none),
              "the computer runs on its battery at 12 %, below 25 %: a flash cut off by an empty "
              "battery leaves the drive without working firmware; connect the mains and try "
              "again, or add --allow-low-battery to flash anyway");
    // A charge that could not be read is not called low: the text says it was not read.
    EXPECT_EQ(*cli::PowerRefusal({true, std::nullopt}, {}, none),
              "the computer runs on its battery, whose charge could not be read: a flash cut off "
              "by an empty battery leaves the drive without working firmware; connect the mains "
              "and try again, or add --allow-low-battery to flash anyway");
    cli::ConsentFlags allowLow;
    allowLow.lowBattery = true;
    EXPECT_FALSE(cli::PowerRefusal({true, std::nullopt}, allowLow, none));
    // The two refusals above were given this same list and must have left it empty; the one entry
    // comes from the call with the flag.
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].allowed,
              "a flash with the computer on its battery, whose charge could not be read");
}

}  // namespace
}  // namespace fwpak
