// What the computer runs on: the mains, or its own battery and how full that is. A flash that
// stops because the battery ran out leaves the drive without working firmware, so a flash on a
// low battery is refused (fwpak-cli) or warned of (the window).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fwpak::platform {

// One system battery as read, where the system names its batteries.
struct BatteryReading {
    std::string name;            // "BAT0"
    std::optional<int> percent;  // its own charge, 0-100; none when it gave no readable charge
};

struct PowerState {
    bool onBattery = false;             // no mains; a system battery powers the computer
    std::optional<int> batteryPercent;  // the system batteries' charge, 0-100, when known
    // The batteries the charge was read from; empty where the system gives one figure for all.
    std::vector<BatteryReading> batteries{};
};

// Below this charge a computer on its battery is not trusted to last through a flash.
inline constexpr int kSafeBatteryPercent = 25;

// True when the computer runs on its battery and its charge is below the safe level (or unknown).
inline bool BatteryTooLowForAFlash(const PowerState& power) {
    return power.onBattery &&
           (!power.batteryPercent || *power.batteryPercent < kSafeBatteryPercent);
}

// What was read: "on its battery at 12 %", "on its batteries at 47 % (BAT0 5 %, BAT1 90 %)",
// "on its battery, whose charge could not be read (BAT0: no charge given)".
inline std::string BatteryText(const PowerState& power) {
    const bool several = power.batteries.size() > 1;
    std::string text = several ? "on its batteries" : "on its battery";
    text += power.batteryPercent ? " at " + std::to_string(*power.batteryPercent) + " %"
                                 : std::string(", whose charge could not be read");
    if (!several && (power.batteryPercent || power.batteries.empty())) return text;
    std::string each;
    for (const BatteryReading& battery : power.batteries) {
        each += (each.empty() ? "" : ", ") + battery.name +
                (battery.percent ? " " + std::to_string(*battery.percent) + " %"
                                 : std::string(": no charge given"));
    }
    return text + " (" + each + ")";
}

}  // namespace fwpak::platform
