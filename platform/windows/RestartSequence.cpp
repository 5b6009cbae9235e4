/*
 * Decides which restart steps run and turns the first failed one into the outcome's title.
 */
#include "platform/windows/RestartSequence.h"

namespace fwpak::platform::windows {

RestartOutcome RunRestart(RestartSteps& steps) {
    if (steps.IsNtFamily()) {
        if (!steps.OpenProcessToken()) return {false, kOpenProcessTokenFailed};
        if (!steps.LookupShutdownPrivilege()) return {false, kLookupPrivilegeValueFailed};
        if (!steps.EnableShutdownPrivilege()) return {false, kAdjustTokenPrivilegesFailed};
    }
    steps.RebootForced();
    // True says only that the reboot was requested, since RebootForced returns no result.
    return {true, {}};
}

}  // namespace fwpak::platform::windows
