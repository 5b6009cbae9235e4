// The platform services on Windows: Sleep, the executable's path, the current drive and
// directory, the private-profile service, the restart with its privilege steps, consoles.
#pragma once

#include <functional>
#include <memory>

#include "platform/Platform.h"
#include "platform/windows/RestartSequence.h"

namespace fwpak::platform::windows {

class WindowsPlatform : public Platform {
  public:
    using MakeRestartSteps = std::function<std::unique_ptr<RestartSteps>()>;

    // `makeRestartSteps` supplies the steps of each restart; by default the system's own.
    explicit WindowsPlatform(MakeRestartSteps makeRestartSteps = {});

    void Wait(unsigned milliseconds) override;
    std::filesystem::path ExecutablePath() const override;
    std::filesystem::path CurrentDirectory() const override;
    bool SetCurrentDirectory(const std::filesystem::path& directory) override;
    // GetPrivateProfileStringA.
    std::unique_ptr<ProfileFile> OpenProfileFile(const std::filesystem::path& path) const override;
    RestartOutcome Restart() override;
    // Ctrl-C and Ctrl-Break only noted while held (platform/windows/ConsoleControl.h).
    void HoldTermination() override;
    void ReleaseTermination() override;
    bool TerminationRequested() const override;
    // GetFileType and GetConsoleMode: a console, not a file, pipe or the NUL device.
    bool IsTerminal(StandardStream stream) const override;
    // GetSystemPowerStatus: AC line offline with a battery present means the battery.
    PowerState Power() const override;

  private:
    MakeRestartSteps makeRestartSteps_;
};

}  // namespace fwpak::platform::windows
