// The platform services on Linux.
#pragma once

#include "platform/Platform.h"

// Not "linux": GNU mode predefines that name as a macro.
namespace fwpak::platform::linuxos {

class LinuxPlatform : public Platform {
  public:
    void Wait(unsigned milliseconds) override;
    std::filesystem::path ExecutablePath() const override;
    std::filesystem::path CurrentDirectory() const override;
    bool SetCurrentDirectory(const std::filesystem::path& directory) override;
    // Linux has no private-profile service: nothing.
    std::unique_ptr<ProfileFile> OpenProfileFile(const std::filesystem::path& path) const override;
    // Asks the login manager to reboot now, ignoring inhibitors (applications are not asked).
    RestartOutcome Restart() override;
    // isatty on the stream's file descriptor.
    bool IsTerminal(StandardStream stream) const override;
};

}  // namespace fwpak::platform::linuxos
