// Until the Windows platform layer exists: what the Windows window programs need of the system
// (waits, the executable's path, the current directory), and no restart (the request reports a
// failed first step, so these builds never restart the computer).
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/NativePlatform.h"
#include "ui/win32/Win32Api.h"

namespace fwpak::platform {

namespace {

class StandInPlatform : public Platform {
  public:
    void Wait(unsigned milliseconds) override { Sleep(milliseconds); }

    std::filesystem::path ExecutablePath() const override {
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

    std::filesystem::path CurrentDirectory() const override {
        std::error_code error;
        return std::filesystem::current_path(error);
    }

    bool SetCurrentDirectory(const std::filesystem::path& directory) override {
        std::error_code error;
        std::filesystem::current_path(directory, error);
        return !error;
    }

    RestartOutcome Restart() override { return {false, "OpenProcessToken() failed"}; }

    bool IsTerminal(StandardStream stream) const override {
        const DWORD which = stream == StandardStream::Input ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE;
        DWORD mode = 0;
        return GetConsoleMode(GetStdHandle(which), &mode) != 0;
    }
};

}  // namespace

std::unique_ptr<Platform> MakeNativePlatform() {
    return std::make_unique<StandInPlatform>();
}

}  // namespace fwpak::platform
