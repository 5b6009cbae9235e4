// Platform double for tests: records waits and restart requests and never sleeps.
#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/Platform.h"

namespace fwpak::platform {

// Time here is simulated: Wait and ElapsedMilliseconds share `clock`, so timeouts run at once and
// repeatably. Tests set the public fields beforehand and read the recorded ones afterwards.
class FakePlatform : public Platform {
  public:
    void Wait(unsigned milliseconds) override {
        waits.push_back(milliseconds);
        clock += milliseconds;
    }
    // The clock moves by the waits, and by `clockStep` each time it is read.
    uint64_t ElapsedMilliseconds() const override {
        const uint64_t now = clock;
        // The step lands after the value is taken: with `clock` 0 and `clockStep` 5, reads give 0,
        // then 5. A nonzero step lets a loop that polls without waiting reach its deadline.
        clock += clockStep;
        return now;
    }
    std::filesystem::path ExecutablePath() const override { return executablePath; }
    std::filesystem::path CurrentDirectory() const override { return currentDirectory; }
    // Only the field changes, never the process's own directory; a path that is no existing
    // directory leaves it as it was.
    bool SetCurrentDirectory(const std::filesystem::path& directory) override {
        std::error_code error;
        if (!std::filesystem::is_directory(directory, error)) return false;
        currentDirectory = directory;
        return true;
    }
    RestartOutcome Restart() override {
        ++restartRequests;
        return restartOutcome;
    }

    bool IsTerminal(StandardStream stream) const override {
        // Output and Error share one flag.
        return stream == StandardStream::Input ? inputIsTerminal : outputIsTerminal;
    }

    std::vector<unsigned> waits;
    // Mutable because the const ElapsedMilliseconds advances it.
    mutable uint64_t clock = 0;
    uint64_t clockStep = 0;
    std::filesystem::path executablePath = "/opt/fwpak/Fwpak";
    std::filesystem::path currentDirectory = std::filesystem::temp_directory_path();
    int restartRequests = 0;
    RestartOutcome restartOutcome{true, {}};
    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
};

}  // namespace fwpak::platform
