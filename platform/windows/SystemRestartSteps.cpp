/*
 * Carries out the restart steps with Windows calls that share state through the object:
 * EnableShutdownPrivilege uses the token and the identifier stored by the two steps before it, so
 * it must come after both.
 */
#include "platform/windows/SystemRestartSteps.h"

#include <windows.h>

#include "platform/windows/PlatformId.h"

namespace fwpak::platform::windows {

SystemRestartSteps::~SystemRestartSteps() {
    if (token_ != nullptr) CloseHandle(token_);
}

bool SystemRestartSteps::IsNtFamily() {
    // The qualifier picks the free function; the bare name would find this member and recurse
    // without end.
    return windows::IsNtFamily();
}

bool SystemRestartSteps::OpenProcessToken() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        return false;
    }
    // On a repeated call the old handle is closed only once the new one is open, so a failed call
    // keeps the earlier token.
    if (token_ != nullptr) CloseHandle(token_);
    token_ = token;
    return true;
}

bool SystemRestartSteps::LookupShutdownPrivilege() {
    LUID privilege{};
    if (!LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privilege)) return false;
    privilegeLow_ = privilege.LowPart;
    privilegeHigh_ = privilege.HighPart;
    return true;
}

// AdjustTokenPrivileges reports success even when it could not enable the privilege; only the
// last-error code tells (ERROR_NOT_ALL_ASSIGNED), so both are tested.
bool SystemRestartSteps::EnableShutdownPrivilege() {
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Luid.LowPart = privilegeLow_;
    privileges.Privileges[0].Luid.HighPart = privilegeHigh_;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // Cleared first so that a code left by an earlier call cannot be read as this one's.
    SetLastError(ERROR_SUCCESS);
    const BOOL adjusted = AdjustTokenPrivileges(token_, FALSE, &privileges, 0, nullptr, nullptr);
    return adjusted && GetLastError() == ERROR_SUCCESS;
}

void SystemRestartSteps::RebootForced() {
    ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0);
}

}  // namespace fwpak::platform::windows
