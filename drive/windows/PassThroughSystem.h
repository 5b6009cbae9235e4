// The operating-system calls the pass-through transport makes, behind one narrow interface:
// open a device path, send one control request on it, close it, list the drive roots and ask a
// root's drive type. The real adapter calls Win32; a test double answers from simulated drives.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace fwpak::drive::windows {

// A device handle as the system gives it out; kNoDevice when none.
using SystemHandle = std::uintptr_t;
inline constexpr SystemHandle kNoDevice = ~SystemHandle{0};

// Drive type of a root (GetDriveTypeA) that marks a CD/DVD drive.
inline constexpr uint32_t kDriveCdRom = 5;

struct SystemOpen {
    SystemHandle handle = kNoDevice;
    uint32_t lastError = 0;  // read right after a failed open
};

struct SystemControl {
    bool ok = false;         // the call returned nonzero
    uint32_t lastError = 0;  // read right after the call, whatever it returned
};

class PassThroughSystem {
  public:
    virtual ~PassThroughSystem() = default;

    // CreateFileA(path, access, share mode, no security, OPEN_EXISTING, no flags, no template).
    virtual SystemOpen OpenDevice(const std::string& path, uint32_t access, uint32_t shareMode) = 0;

    // DeviceIoControl(handle, code, block, size, block, size, &returned, no overlapped): the
    // request block goes in and comes back filled in.
    virtual SystemControl Control(SystemHandle handle, uint32_t code, std::span<uint8_t> block) = 0;

    virtual void CloseDevice(SystemHandle handle) = 0;

    // The whole list of drive roots as GetLogicalDriveStringsA writes it, zero characters
    // included; empty when it cannot be read.
    virtual std::string LogicalDriveStrings() = 0;

    virtual uint32_t DriveType(const std::string& root) = 0;
};

}  // namespace fwpak::drive::windows
