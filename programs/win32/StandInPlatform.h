// Until the Windows platform layer exists: what the Windows window programs need of the system
// (waits, the executable's path, the current directory), and no restart (the request reports a
// failed first step, so the computer is never restarted by these builds).
#pragma once

#include "platform/Platform.h"

namespace fwpak::programs {

class StandInPlatform : public platform::Platform {
  public:
    void Wait(unsigned milliseconds) override;
    std::filesystem::path ExecutablePath() const override;
    std::filesystem::path CurrentDirectory() const override;
    bool SetCurrentDirectory(const std::filesystem::path& directory) override;
    platform::RestartOutcome Restart() override;
};

}  // namespace fwpak::programs
