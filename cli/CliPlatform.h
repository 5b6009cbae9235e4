// The platform services as fwpak-cli offers them to the window: it never restarts the machine,
// and on the simulated machine it does not sleep through the drive's waits (a simulated drive
// needs no time to become ready). Everything else is the system's, the shutdown and
// termination holds included.
#pragma once

#include "platform/ForwardingPlatform.h"

namespace fwpak::cli {

class CliPlatform : public platform::ForwardingPlatform {
  public:
    CliPlatform(platform::Platform& system, bool simulatedDrives)
        : ForwardingPlatform(system), simulatedDrives_(simulatedDrives) {}

    void Wait(unsigned milliseconds) override {
        if (!simulatedDrives_) Inner().Wait(milliseconds);
    }
    platform::RestartOutcome Restart() override {
        return {false, "fwpak-cli never restarts the machine"};
    }

  private:
    bool simulatedDrives_;
};

}  // namespace fwpak::cli
