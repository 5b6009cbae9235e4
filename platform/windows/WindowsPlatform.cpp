// The platform services on Windows, restarting for real; this system's native platform
// (platform/NativePlatform.h).
#include "platform/windows/WindowsPlatform.h"

#include <direct.h>
#include <windows.h>
#undef SetCurrentDirectory  // the system's macro would rename our member

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/NativePlatform.h"
#include "platform/PathText.h"
#include "platform/ProfileFile.h"
#include "platform/windows/ConsoleControl.h"
#include "platform/windows/DirectoryText.h"
#include "platform/windows/SystemRestartSteps.h"

namespace fwpak::platform::windows {

namespace {

// An INI file read through the system's private-profile service (GetPrivateProfileStringA).
class PrivateProfileFile : public ProfileFile {
  public:
    // Values are read up to this many characters.
    static constexpr unsigned kMaxValueLength = 2047;

    explicit PrivateProfileFile(const std::filesystem::path& path)
        : path_(PathToText(std::filesystem::absolute(path))) {}

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const override {
        const std::string sectionText(section);
        const std::string keyText(key);
        const std::string defaultText(defaultValue);
        std::string value(kMaxValueLength + 1, '\0');
        const DWORD length =
            GetPrivateProfileStringA(sectionText.c_str(), keyText.c_str(), defaultText.c_str(),
                                     value.data(), static_cast<DWORD>(value.size()), path_.c_str());
        value.resize(length);
        return value;
    }

  private:
    std::string path_;  // full path in the ANSI code page
};

}  // namespace

WindowsPlatform::WindowsPlatform(MakeRestartSteps makeRestartSteps)
    : makeRestartSteps_(std::move(makeRestartSteps)) {
    if (!makeRestartSteps_) {
        makeRestartSteps_ = [] { return std::make_unique<SystemRestartSteps>(); };
    }
}

void WindowsPlatform::Wait(unsigned milliseconds) {
    Sleep(milliseconds);
}

// The buffer grows until the whole path fits: a path may be longer than MAX_PATH.
std::filesystem::path WindowsPlatform::ExecutablePath() const {
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return PathFromText(buffer);
        }
        if (buffer.size() >= 32768) return {};  // no path is longer
        buffer.resize(buffer.size() * 2);
    }
}

// The run time's current drive and that drive's current directory. A current directory that
// is on no drive letter (a network share) has no drive number: it is taken whole.
std::filesystem::path WindowsPlatform::CurrentDirectory() const {
    const int drive = _getdrive();  // 1 is A
    if (drive <= 0) {
        std::string buffer(GetCurrentDirectoryA(0, nullptr), '\0');
        const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
        buffer.resize(length < buffer.size() ? length : 0);
        return PathFromText(buffer);
    }
    char* directory = _getdcwd(drive, nullptr, 0);  // any length, allocated by the run time
    if (directory == nullptr) return {};
    const std::string composed = ComposeCurrentDirectory(drive - 1, directory);
    std::free(directory);
    return PathFromText(composed);
}

bool WindowsPlatform::SetCurrentDirectory(const std::filesystem::path& directory) {
    return SetCurrentDirectoryA(PathToText(directory).c_str()) != 0;
}

std::unique_ptr<ProfileFile> WindowsPlatform::OpenProfileFile(
    const std::filesystem::path& path) const {
    return std::make_unique<PrivateProfileFile>(path);
}

RestartOutcome WindowsPlatform::Restart() {
    const auto steps = makeRestartSteps_();
    return RunRestart(*steps);
}

void WindowsPlatform::HoldTermination() {
    HoldConsoleControl();
}

void WindowsPlatform::ReleaseTermination() {
    ReleaseConsoleControl();
}

bool WindowsPlatform::TerminationRequested() const {
    return ConsoleControlArrived();
}

bool WindowsPlatform::IsTerminal(StandardStream stream) const {
    return IsConsole(stream);
}

PowerState WindowsPlatform::Power() const {
    SYSTEM_POWER_STATUS status{};
    PowerState power;
    if (!::GetSystemPowerStatus(&status)) return power;
    constexpr BYTE kAcOffline = 0;
    constexpr BYTE kNoSystemBattery = 128;
    constexpr BYTE kUnknown = 255;
    const bool battery =
        status.BatteryFlag != kUnknown && (status.BatteryFlag & kNoSystemBattery) == 0;
    power.onBattery = status.ACLineStatus == kAcOffline && battery;
    if (battery && status.BatteryLifePercent <= 100)
        power.batteryPercent = status.BatteryLifePercent;
    return power;
}

}  // namespace fwpak::platform::windows

namespace fwpak::platform {

std::unique_ptr<Platform> MakeNativePlatform() {
    return std::make_unique<windows::WindowsPlatform>();
}

}  // namespace fwpak::platform
