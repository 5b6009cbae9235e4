// The restart after a flash: on the NT family the shutdown privilege is enabled first, then the
// system is told to reboot, closing applications without asking them. The order of the steps
// and their failure titles are portable; each step is one system call of the adapter.
#pragma once

#include "platform/Platform.h"

namespace fwpak::platform::windows {

class RestartSteps {
  public:
    virtual ~RestartSteps() = default;

    virtual bool IsNtFamily() = 0;
    // Opens the process's token for adjusting privileges and querying.
    virtual bool OpenProcessToken() = 0;
    // Looks up the local identifier of "SeShutdownPrivilege" on the local system.
    virtual bool LookupShutdownPrivilege() = 0;
    // Enables that one privilege; false when the call fails or leaves a last-error code.
    virtual bool EnableShutdownPrivilege() = 0;
    // Reboot and force; its result is not examined.
    virtual void RebootForced() = 0;
};

// The failure box titles, one per step.
inline constexpr const char* kOpenProcessTokenFailed = "OpenProcessToken() failed";
inline constexpr const char* kLookupPrivilegeValueFailed = "LookupPrivilegeValue() failed";
inline constexpr const char* kAdjustTokenPrivilegesFailed = "AdjustTokenPrivileges() failed";

// Runs the steps in order; the first failure ends the run without a reboot and names itself.
RestartOutcome RunRestart(RestartSteps& steps);

}  // namespace fwpak::platform::windows
