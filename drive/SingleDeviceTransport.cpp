#include "drive/SingleDeviceTransport.h"

#include <filesystem>
#include <system_error>

namespace fwpak::drive {

namespace {

// The same device also when named by a link to it (/dev/cdrom for /dev/sr0).
bool SameDevice(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace

std::vector<DeviceAddress> SingleDeviceTransport::Scan() {
    std::vector<DeviceAddress> kept;
    for (const auto& address : Inner().Scan()) {
        if (SameDevice(Inner().DevicePath(address), devicePath_)) kept.push_back(address);
    }
    return kept;
}

// Scan offers nothing else, but an address that is not the named device is refused here too.
OpenOutcome SingleDeviceTransport::Open(const DeviceAddress& address, OpenMode mode) {
    if (!SameDevice(Inner().DevicePath(address), devicePath_)) return {nullptr, 2};
    return Inner().Open(address, mode);
}

}  // namespace fwpak::drive
