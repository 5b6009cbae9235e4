// Platform double for tests: records waits, restart requests, shutdown and termination holds,
// and never sleeps. A test asks for termination when it chooses (`requestTermination`).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Platform.h"

namespace fwpak::platform {

class FakePlatform : public Platform {
  public:
    void Wait(unsigned milliseconds) override {
        waits.push_back(milliseconds);
        clock += milliseconds;
    }
    // The clock moves by the waits, and by `clockStep` each time it is read.
    uint64_t ElapsedMilliseconds() const override {
        const uint64_t now = clock;
        clock += clockStep;
        return now;
    }
    std::filesystem::path ExecutablePath() const override { return executablePath; }
    std::filesystem::path CurrentDirectory() const override { return currentDirectory; }
    std::filesystem::path SettingsDirectory() const override { return settingsDirectory; }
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
        holdsAtRestart = *holdsAlive;
        return restartOutcome;
    }

    // Each hold counts itself in `holdsAlive` while it lives.
    std::unique_ptr<ShutdownHold> HoldOffShutdown(const std::string& who,
                                                  const std::string& why) override {
        holdRequests.push_back(who + " | " + why);
        if (!offersHolds) return nullptr;
        return std::make_unique<Hold>(holdsAlive);
    }

    // A request counts only while termination is held, as a system's would be noted then.
    void HoldTermination() override {
        ++terminationHolds;
        terminationHeld = true;
    }
    void ReleaseTermination() override { terminationHeld = false; }
    bool TerminationRequested() const override {
        ++terminationQueries;
        if (terminationHeld && requestTermination && requestTermination()) requested = true;
        return terminationHeld && requested;
    }

    bool IsTerminal(StandardStream stream) const override {
        // Both output streams alike.
        return stream == StandardStream::Input ? inputIsTerminal : outputIsTerminal;
    }
    int TerminalColumns(StandardStream stream) const override {
        return stream == StandardStream::Input ? 0 : terminalColumns;
    }
    PowerState Power() const override { return power; }

    PowerState power;  // the mains
    std::vector<unsigned> waits;
    mutable uint64_t clock = 0;
    uint64_t clockStep = 0;
    std::filesystem::path executablePath = "/opt/fwpak/Fwpak";
    std::filesystem::path currentDirectory = std::filesystem::temp_directory_path();
    std::filesystem::path settingsDirectory;  // none, unless a test gives one
    int restartRequests = 0;
    RestartOutcome restartOutcome{true, {}};
    const Platform* profileService = nullptr;
    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
    int terminalColumns = 0;                // of both output streams; 0: not said
    std::vector<std::string> holdRequests;  // "who | why" of each request
    bool offersHolds = true;
    std::shared_ptr<int> holdsAlive = std::make_shared<int>(0);
    int holdsAtRestart = -1;  // holds alive when the restart was asked for
    // Asked each time the program looks for a termination request while it holds them; true
    // once is a request (it stays).
    std::function<bool()> requestTermination;
    int terminationHolds = 0;
    bool terminationHeld = false;
    mutable bool requested = false;
    mutable int terminationQueries = 0;

  private:
    class Hold : public ShutdownHold {
      public:
        explicit Hold(std::shared_ptr<int> alive) : alive_(std::move(alive)) { ++*alive_; }
        ~Hold() override { --*alive_; }

      private:
        std::shared_ptr<int> alive_;
    };
};

}  // namespace fwpak::platform
