// Reads /sys/class/power_supply (or a test's tree) into what the computer runs on.
#include "platform/linux/PowerSupplies.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace fwpak::platform::linuxos {

namespace {

std::string FirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// A whole decimal number, or none (missing file, empty, anything after the digits).
std::optional<int64_t> Number(const std::filesystem::path& file) {
    const std::string line = FirstLine(file);
    int64_t value = 0;
    const char* end = line.data() + line.size();
    const auto [at, error] = std::from_chars(line.data(), end, value);
    if (error != std::errc() || at != end || line.empty()) return std::nullopt;
    return value;
}

int ClampedPercent(int64_t percent) {
    return static_cast<int>(std::clamp<int64_t>(percent, 0, 100));
}

// Supplies that feed the computer from outside. The kernel's older USB types carry the port's
// kind in the name ("USB_PD", "USB_DCP"); a USB supply with Power Delivery reports online 2.
bool FeedsFromOutside(const std::string& type) {
    return type == "Mains" || type == "UPS" || type == "Wireless" || type.rfind("USB", 0) == 0;
}

bool Online(const std::filesystem::path& supply) {
    const std::optional<int64_t> online = Number(supply / "online");
    return online && *online != 0;
}

struct Battery {
    BatteryReading reading;
    // Stored energy now and when full, in one unit per battery kind; none when not given.
    std::optional<double> energyNow;
    std::optional<double> energyFull;
};

// The battery's energy: energy_now/energy_full (µWh), or charge_now/charge_full (µAh) times its
// design voltage (µV), as the desktop's power service reckons it.
void ReadEnergy(const std::filesystem::path& supply, Battery& battery) {
    const auto now = Number(supply / "energy_now");
    const auto full = Number(supply / "energy_full");
    if (now && full && *now >= 0 && *full > 0) {
        battery.energyNow = static_cast<double>(*now);
        battery.energyFull = static_cast<double>(*full);
        return;
    }
    const auto chargeNow = Number(supply / "charge_now");
    const auto chargeFull = Number(supply / "charge_full");
    auto volts = Number(supply / "voltage_min_design");
    if (!volts || *volts <= 0) volts = Number(supply / "voltage_now");
    if (chargeNow && chargeFull && volts && *chargeNow >= 0 && *chargeFull > 0 && *volts > 0) {
        const double scale = static_cast<double>(*volts) / 1e6;
        battery.energyNow = static_cast<double>(*chargeNow) * scale;
        battery.energyFull = static_cast<double>(*chargeFull) * scale;
    }
}

Battery ReadBattery(const std::filesystem::path& supply) {
    Battery battery;
    battery.reading.name = supply.filename().string();
    ReadEnergy(supply, battery);
    if (const auto capacity = Number(supply / "capacity")) {
        battery.reading.percent = ClampedPercent(*capacity);
    } else if (battery.energyFull) {
        battery.reading.percent =
            ClampedPercent(static_cast<int64_t>(100.0 * *battery.energyNow / *battery.energyFull));
    }
    return battery;
}

// The charge of all batteries together: their energy summed over their full energy summed;
// where one gives no energy, the lowest charge (the others' size is not known, and the lowest
// never overstates it); none when a battery gives no charge at all.
std::optional<int> CombinedPercent(const std::vector<Battery>& batteries) {
    if (batteries.empty()) return std::nullopt;
    const bool allEnergy = std::all_of(batteries.begin(), batteries.end(),
                                       [](const Battery& b) { return b.energyFull.has_value(); });
    if (allEnergy) {
        double now = 0;
        double full = 0;
        for (const Battery& battery : batteries) {
            now += *battery.energyNow;
            full += *battery.energyFull;
        }
        return ClampedPercent(static_cast<int64_t>(100.0 * now / full));
    }
    std::optional<int> lowest;
    for (const Battery& battery : batteries) {
        if (!battery.reading.percent) return std::nullopt;
        lowest = lowest ? std::min(*lowest, *battery.reading.percent) : *battery.reading.percent;
    }
    return lowest;
}

}  // namespace

PowerState ReadPowerSupplies(const std::filesystem::path& root) {
    bool mains = false;
    std::vector<Battery> batteries;
    std::error_code error;
    std::vector<std::filesystem::path> supplies;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        supplies.push_back(entry.path());
    }
    std::sort(supplies.begin(), supplies.end());  // the batteries named in a stable order
    for (const std::filesystem::path& supply : supplies) {
        const std::string type = FirstLine(supply / "type");
        // A device's own supply (a mouse's battery, a headset's charger) does not feed the
        // computer.
        if (FirstLine(supply / "scope") == "Device") continue;
        if (FeedsFromOutside(type)) {
            if (Online(supply)) mains = true;
            continue;
        }
        if (type != "Battery" || FirstLine(supply / "present") == "0") continue;
        // Some machines list no mains supply; a battery that charges (or is held full, or not
        // charged by a threshold) has one all the same.
        const std::string status = FirstLine(supply / "status");
        if (status == "Charging" || status == "Full" || status == "Not charging") mains = true;
        batteries.push_back(ReadBattery(supply));
    }
    PowerState power;
    power.onBattery = !batteries.empty() && !mains;
    power.batteryPercent = CombinedPercent(batteries);
    for (const Battery& battery : batteries) power.batteries.push_back(battery.reading);
    return power;
}

}  // namespace fwpak::platform::linuxos
