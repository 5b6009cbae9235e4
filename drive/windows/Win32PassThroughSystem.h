// The pass-through transport's system calls, made for real: CreateFileA, DeviceIoControl,
// CloseHandle, GetLogicalDriveStringsA and GetDriveTypeA.
#pragma once

#include "drive/windows/PassThroughSystem.h"

namespace fwpak::drive::windows {

class Win32PassThroughSystem : public PassThroughSystem {
  public:
    SystemOpen OpenDevice(const std::string& path, uint32_t access, uint32_t shareMode) override;
    SystemControl Control(SystemHandle handle, uint32_t code, std::span<uint8_t> block) override;
    void CloseDevice(SystemHandle handle) override;

    // Asks for the size of the list first and reads it into a buffer of that size, so any
    // number of drives is read; a list that grew between the two calls is asked for again.
    std::string LogicalDriveStrings() override;

    uint32_t DriveType(const std::string& root) override;
};

}  // namespace fwpak::drive::windows
