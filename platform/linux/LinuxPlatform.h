// The platform services on Linux.
#pragma once

#include <string>

#include "platform/Platform.h"

// Not "linux": GNU mode predefines that name as a macro.
namespace fwpak::platform::linuxos {

// Where the platform finds the system's services; tests point them at stand-ins of their own.
struct LinuxServices {
    std::string systemctl = "systemctl";  // asks for the restart; searched in PATH
    std::string systemBus;                // D-Bus address of logind's bus; empty: the system bus
};

class LinuxPlatform : public Platform {
  public:
    explicit LinuxPlatform(LinuxServices services = {}) : services_(std::move(services)) {}

    void Wait(unsigned milliseconds) override;
    std::filesystem::path ExecutablePath() const override;
    std::filesystem::path CurrentDirectory() const override;
    // /etc/fwpak.
    std::filesystem::path SettingsDirectory() const override { return "/etc/fwpak"; }
    bool SetCurrentDirectory(const std::filesystem::path& directory) override;
    // Linux has no private-profile service: nothing.
    std::unique_ptr<ProfileFile> OpenProfileFile(const std::filesystem::path& path) const override;
    // Asks the login manager to reboot now. Inhibitor locks of other programs are respected.
    RestartOutcome Restart() override;
    // A "block" inhibitor lock of systemd-logind on shutdown, sleep and idle; null without
    // logind.
    std::unique_ptr<ShutdownHold> HoldOffShutdown(const std::string& who,
                                                  const std::string& why) override;
    // SIGINT, SIGTERM, SIGHUP and SIGQUIT only noted while held
    // (platform/linux/TerminationSignals.h).
    void HoldTermination() override;
    void ReleaseTermination() override;
    bool TerminationRequested() const override;
    // isatty on the stream's file descriptor.
    bool IsTerminal(StandardStream stream) const override;
    // TIOCGWINSZ on the stream's file descriptor.
    int TerminalColumns(StandardStream stream) const override;
    // The power supply class in sysfs (PowerSupplies.h).
    PowerState Power() const override;

  private:
    LinuxServices services_;
};

}  // namespace fwpak::platform::linuxos
