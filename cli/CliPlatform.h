// The platform services as fwpak-cli offers them to the window: it never restarts the machine,
// and on the simulated machine it does not sleep through the drive's waits (a simulated drive
// needs no time to become ready). Everything else is the system's, the shutdown and
// termination holds included.
#pragma once

#include "platform/Platform.h"

namespace fwpak::cli {

class CliPlatform : public platform::Platform {
  public:
    CliPlatform(platform::Platform& system, bool simulatedDrives)
        : system_(system), simulatedDrives_(simulatedDrives) {}

    void Wait(unsigned milliseconds) override {
        if (!simulatedDrives_) system_.Wait(milliseconds);
    }
    uint64_t ElapsedMilliseconds() const override { return system_.ElapsedMilliseconds(); }
    std::filesystem::path ExecutablePath() const override { return system_.ExecutablePath(); }
    std::filesystem::path CurrentDirectory() const override { return system_.CurrentDirectory(); }
    bool SetCurrentDirectory(const std::filesystem::path& directory) override {
        return system_.SetCurrentDirectory(directory);
    }
    std::unique_ptr<platform::ProfileFile> OpenProfileFile(
        const std::filesystem::path& path) const override {
        return system_.OpenProfileFile(path);
    }
    platform::RestartOutcome Restart() override {
        return {false, "fwpak-cli never restarts the machine"};
    }
    std::unique_ptr<platform::ShutdownHold> HoldOffShutdown(const std::string& who,
                                                            const std::string& why) override {
        return system_.HoldOffShutdown(who, why);
    }
    void HoldTermination() override { system_.HoldTermination(); }
    void ReleaseTermination() override { system_.ReleaseTermination(); }
    bool TerminationRequested() const override { return system_.TerminationRequested(); }
    bool IsTerminal(platform::StandardStream stream) const override {
        return system_.IsTerminal(stream);
    }

  private:
    platform::Platform& system_;
    bool simulatedDrives_;
};

}  // namespace fwpak::cli
