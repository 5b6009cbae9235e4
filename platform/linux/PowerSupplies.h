// The computer's power on Linux, from the kernel's power supply class: a mains (or USB) supply
// that is online, or a battery that charges, means the mains; otherwise a system battery (not a
// mouse's or a headset's: scope "Device") means the battery, at its capacity. The root is a
// parameter so tests can point it at a tree of their own.
#pragma once

#include <filesystem>

#include "platform/Power.h"

namespace fwpak::platform::linuxos {

PowerState ReadPowerSupplies(const std::filesystem::path& root = "/sys/class/power_supply");

}  // namespace fwpak::platform::linuxos
