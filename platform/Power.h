// What the computer runs on: the mains, or its own battery and how full that is. A flash that
// stops because the battery ran out leaves the drive without working firmware, so a flash on a
// low battery is refused (fwpak-cli) or warned of (the window).
#pragma once

#include <optional>
#include <string>

namespace fwpak::platform {

struct PowerState {
    bool onBattery = false;             // no mains; a system battery powers the computer
    std::optional<int> batteryPercent;  // the system batteries' charge, 0-100, when known
};

// Below this charge a computer on its battery is not trusted to last through a flash.
inline constexpr int kSafeBatteryPercent = 25;

// True when the computer runs on its battery and its charge is below the safe level (or unknown).
inline bool BatteryTooLowForAFlash(const PowerState& power) {
    return power.onBattery &&
           (!power.batteryPercent || *power.batteryPercent < kSafeBatteryPercent);
}

// "on its battery at 12 %" or "on its battery (charge unknown)".
inline std::string BatteryText(const PowerState& power) {
    return power.batteryPercent
               ? "on its battery at " + std::to_string(*power.batteryPercent) + " %"
               : std::string("on its battery (charge unknown)");
}

}  // namespace fwpak::platform
