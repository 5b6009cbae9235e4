// Whether this process holds a capability in its effective set. The kernel refuses WRITE
// BUFFER and vendor commands on /dev/srN to a process without CAP_SYS_RAWIO, so the program
// asks before a flash instead of failing half-way.
#pragma once

#include <filesystem>
#include <string_view>

namespace fwpak::drive::linuxos {

inline constexpr unsigned kCapSysRawIo = 17;

// Reads the "CapEff:" line of a /proc/<pid>/status text (hexadecimal mask). False when the
// line is missing or unreadable: without proof of the right, assume it is not there.
bool EffectiveCapability(std::string_view procStatus, unsigned capability);

// The same for the process itself, read from the status file at `statusFile`.
bool ProcessHasCapability(const std::filesystem::path& statusFile, unsigned capability);

}  // namespace fwpak::drive::linuxos
