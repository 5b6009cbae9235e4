// The restart steps as the system carries them out: the process token, the shutdown privilege
// and ExitWindowsEx. Tests override RebootForced so that they never restart the machine.
#pragma once

#include <cstdint>

#include "platform/windows/RestartSequence.h"

namespace fwpak::platform::windows {

class SystemRestartSteps : public RestartSteps {
  public:
    SystemRestartSteps() = default;
    ~SystemRestartSteps() override;
    SystemRestartSteps(const SystemRestartSteps&) = delete;
    SystemRestartSteps& operator=(const SystemRestartSteps&) = delete;

    bool IsNtFamily() override;
    bool OpenProcessToken() override;
    bool LookupShutdownPrivilege() override;
    bool EnableShutdownPrivilege() override;
    void RebootForced() override;

  private:
    void* token_ = nullptr;  // the process token, closed with the object
    uint32_t privilegeLow_ = 0;
    int32_t privilegeHigh_ = 0;
};

}  // namespace fwpak::platform::windows
