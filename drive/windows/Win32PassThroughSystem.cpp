/*
 * Carries the transport's calls to Win32 and returns each result as plain values, so that no
 * Windows type crosses the interface. A handle travels as an integer and is cast back for each
 * call.
 */
#include "drive/windows/Win32PassThroughSystem.h"

#include <windows.h>

#include <vector>

namespace fwpak::drive::windows {

namespace {

constexpr int kListAttempts = 3;

HANDLE ToWin32(SystemHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

SystemOpen Win32PassThroughSystem::OpenDevice(const std::string& path, uint32_t access,
                                              uint32_t shareMode) {
    const HANDLE handle =
        CreateFileA(path.c_str(), access, shareMode, nullptr, OPEN_EXISTING, 0, nullptr);
    // The error code is read before any other system call can overwrite it.
    if (handle == INVALID_HANDLE_VALUE) return {kNoDevice, GetLastError()};
    return {reinterpret_cast<SystemHandle>(handle), 0};
}

SystemControl Win32PassThroughSystem::Control(SystemHandle handle, uint32_t code,
                                              std::span<uint8_t> block) {
    DWORD returned = 0;
    const auto size = static_cast<DWORD>(block.size());
    // One block serves as input and output, so the reply overwrites the request. An empty span, as
    // the volume lock sends, gives size 0.
    const BOOL ok = DeviceIoControl(ToWin32(handle), code, block.data(), size, block.data(), size,
                                    &returned, nullptr);
    return {ok != FALSE, GetLastError()};
}

void Win32PassThroughSystem::CloseDevice(SystemHandle handle) {
    CloseHandle(ToWin32(handle));
}

std::string Win32PassThroughSystem::LogicalDriveStrings() {
    for (int attempt = 0; attempt < kListAttempts; ++attempt) {
        // Without a buffer the call answers the size it needs, the final zero included.
        const DWORD needed = GetLogicalDriveStringsA(0, nullptr);
        if (needed == 0) return {};
        std::vector<char> buffer(needed + 1, '\0');
        const DWORD written =
            GetLogicalDriveStringsA(static_cast<DWORD>(buffer.size()), buffer.data());
        if (written == 0) return {};
        // A length not below the buffer's is the size a grown list needs: nothing was written.
        if (written < buffer.size()) return std::string(buffer.data(), written);
    }
    // The list outgrew its buffer on all three attempts; the caller gets the same empty string as
    // for a failed call.
    return {};
}

uint32_t Win32PassThroughSystem::DriveType(const std::string& root) {
    return GetDriveTypeA(root.c_str());
}

}  // namespace fwpak::drive::windows
