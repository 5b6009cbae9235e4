// The operating-system services the program needs besides drives and windows: waits, a clock,
// the executable's path, the current directory, the system's INI file reader, the system
// restart, holding off a shutdown, holding off termination requests and whether a standard
// stream is a terminal. One adapter per
// OS and a test double that never sleeps.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Power.h"
#include "platform/ProfileFile.h"

namespace fwpak::platform {

// Outcome of a restart request. On failure `failedStep` names the step that failed (it is
// shown as the title of the failure box).
struct RestartOutcome {
    bool requested = false;
    std::string failedStep;
};

enum class StandardStream { Input, Output, Error };

// While it lives, the system neither shuts down, restarts nor sleeps (nor takes its idle action)
// on its own or at another program's request; destroying it lifts the hold.
class ShutdownHold {
  public:
    virtual ~ShutdownHold() = default;
};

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
    // The directory of the machine's own settings for the program (fwpak.conf, the trusted
    // certificates in trusted/), which only the administrator may change; empty where the
    // system has no such place.
    virtual std::filesystem::path SettingsDirectory() const { return {}; }
    virtual bool SetCurrentDirectory(const std::filesystem::path& directory) = 0;

    // The INI file at `path` read through the system's private-profile service; nothing when
    // the system has no such service (the caller then reads the file with the portable reader).
    virtual std::unique_ptr<ProfileFile> OpenProfileFile(
        const std::filesystem::path& path) const = 0;

    // Asks the system to restart now, closing applications without asking them. Programs that
    // have told the system to hold off a shutdown are not overridden.
    virtual RestartOutcome Restart() = 0;

    // Asks the system to hold off shutdown, restart, sleep and idle for `who` (the program's
    // name) with `why` as the reason shown to the user, until the hold is destroyed. Null where
    // the system offers no such service or refuses: the program goes on without it.
    virtual std::unique_ptr<ShutdownHold> HoldOffShutdown(const std::string& who,
                                                          const std::string& why) {
        (void)who;
        (void)why;
        return nullptr;
    }

    // From HoldTermination to ReleaseTermination, a request to end the process (Ctrl-C, a
    // termination signal, a closed terminal) does not end it: it is only noted, and
    // TerminationRequested tells so until the hold is released. The caller decides when to
    // stop. Systems without such requests keep these as they are.
    virtual void HoldTermination() {}
    virtual void ReleaseTermination() {}
    virtual bool TerminationRequested() const { return false; }

    // True when the stream is a terminal a person reads or types at (not a file or a pipe).
    virtual bool IsTerminal(StandardStream stream) const = 0;

    // The width in columns of the terminal the stream shows on, as it is now (the user may
    // resize it at any time, so ask again before each redraw); 0 when the stream is not a
    // terminal or the system does not say.
    virtual int TerminalColumns(StandardStream stream) const {
        (void)stream;
        return 0;
    }
    // What the computer runs on now. Systems that cannot tell say the mains.
    virtual PowerState Power() const { return {}; }
};

}  // namespace fwpak::platform
