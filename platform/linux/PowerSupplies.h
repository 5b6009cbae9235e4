// The computer's power on Linux, from the kernel's power supply class. A supply that feeds the
// computer from outside (mains, USB of any kind, a wireless charger, a UPS) and is online, or a
// battery that charges, means the mains; otherwise a system battery (not a mouse's or a
// headset's: scope "Device") means the battery. The batteries' charge is their stored energy
// together, over their energy when full; where a battery gives no energy, the lowest charge of
// any battery stands for all. The root is a parameter so tests can point it at a tree of their
// own.
#pragma once

#include <filesystem>

#include "platform/Power.h"

namespace fwpak::platform::linuxos {

PowerState ReadPowerSupplies(const std::filesystem::path& root = "/sys/class/power_supply");

}  // namespace fwpak::platform::linuxos
