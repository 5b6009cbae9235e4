#include "programs/win32/StandInPlatform.h"

#include <system_error>

#include "ui/win32/Win32Api.h"

namespace fwpak::programs {

void StandInPlatform::Wait(unsigned milliseconds) {
    Sleep(milliseconds);
}

std::filesystem::path StandInPlatform::ExecutablePath() const {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::filesystem::path StandInPlatform::CurrentDirectory() const {
    std::error_code error;
    return std::filesystem::current_path(error);
}

bool StandInPlatform::SetCurrentDirectory(const std::filesystem::path& directory) {
    std::error_code error;
    std::filesystem::current_path(directory, error);
    return !error;
}

platform::RestartOutcome StandInPlatform::Restart() {
    return {false, "OpenProcessToken() failed"};
}

}  // namespace fwpak::programs
