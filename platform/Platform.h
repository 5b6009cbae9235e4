// The operating-system services the program needs besides drives and windows: waits, a clock,
// the executable's path, the current directory, the system restart and whether a standard
// stream is a terminal. One adapter per OS and a test double that never sleeps.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fwpak::platform {

// Outcome of a restart request. On failure `failedStep` names the step that failed (it is
// shown as the title of the failure box).
struct RestartOutcome {
    bool requested = false;
    std::string failedStep;
};

enum class StandardStream { Input, Output };

class Platform {
  public:
    virtual ~Platform() = default;

    virtual void Wait(unsigned milliseconds) = 0;

    // Milliseconds on a clock that only moves forward (not the time of day), to tell how long
    // something took. The standard library's steady clock serves every system.
    virtual uint64_t ElapsedMilliseconds() const {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }

    // Full path of the running program's executable file.
    virtual std::filesystem::path ExecutablePath() const = 0;

    virtual std::filesystem::path CurrentDirectory() const = 0;
    virtual bool SetCurrentDirectory(const std::filesystem::path& directory) = 0;

    // Asks the system to restart now, closing applications without asking them.
    virtual RestartOutcome Restart() = 0;

    // True when the stream is a terminal a person reads or types at (not a file or a pipe).
    virtual bool IsTerminal(StandardStream stream) const = 0;
};

}  // namespace fwpak::platform
