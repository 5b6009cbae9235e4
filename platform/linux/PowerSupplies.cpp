#include "platform/linux/PowerSupplies.h"

#include <fstream>
#include <string>
#include <system_error>

namespace fwpak::platform::linuxos {

namespace {

std::string FirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

PowerState ReadPowerSupplies(const std::filesystem::path& root) {
    bool mains = false;
    bool battery = false;
    int capacitySum = 0;
    int capacityCount = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        const std::filesystem::path supply = entry.path();
        const std::string type = FirstLine(supply / "type");
        if (type == "Mains" || type == "USB") {
            if (FirstLine(supply / "online") == "1") mains = true;
            continue;
        }
        if (type != "Battery" || FirstLine(supply / "scope") == "Device") continue;
        if (FirstLine(supply / "present") == "0") continue;
        battery = true;
        // Some machines list no mains supply; a battery that charges (or is held full, or not
        // charged by a threshold) has one all the same.
        const std::string status = FirstLine(supply / "status");
        if (status == "Charging" || status == "Full" || status == "Not charging") mains = true;
        try {
            const int capacity = std::stoi(FirstLine(supply / "capacity"));
            if (capacity >= 0 && capacity <= 100) {
                capacitySum += capacity;
                ++capacityCount;
            }
        } catch (const std::exception&) {
            // No readable capacity: the charge stays unknown.
        }
    }
    PowerState power;
    power.onBattery = battery && !mains;
    if (capacityCount > 0) power.batteryPercent = capacitySum / capacityCount;
    return power;
}

}  // namespace fwpak::platform::linuxos
