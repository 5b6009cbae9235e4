// Platform double for tests: records waits and restart requests and never sleeps.
#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/Platform.h"

namespace fwpak::platform {

class FakePlatform : public Platform {
  public:
    void Wait(unsigned milliseconds) override { waits.push_back(milliseconds); }
    std::filesystem::path ExecutablePath() const override { return executablePath; }
    std::filesystem::path CurrentDirectory() const override { return currentDirectory; }
    bool SetCurrentDirectory(const std::filesystem::path& directory) override {
        std::error_code error;
        if (!std::filesystem::is_directory(directory, error)) return false;
        currentDirectory = directory;
        return true;
    }
    // Like a system without a private-profile service, unless a test lends it another
    // platform's service.
    std::unique_ptr<ProfileFile> OpenProfileFile(const std::filesystem::path& path) const override {
        return profileService != nullptr ? profileService->OpenProfileFile(path) : nullptr;
    }
    RestartOutcome Restart() override {
        ++restartRequests;
        return restartOutcome;
    }

    bool IsTerminal(StandardStream stream) const override {
        return stream == StandardStream::Input ? inputIsTerminal : outputIsTerminal;
    }

    std::vector<unsigned> waits;
    std::filesystem::path executablePath = "/opt/fwpak/Fwpak";
    std::filesystem::path currentDirectory = std::filesystem::temp_directory_path();
    int restartRequests = 0;
    RestartOutcome restartOutcome{true, {}};
    const Platform* profileService = nullptr;
    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
};

}  // namespace fwpak::platform
