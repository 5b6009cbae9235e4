// The drive helper on Linux: the installed fwpak-drive-helper, started through pkexec.
#include <filesystem>
#include <system_error>

#include "drive/helper/HelperLaunch.h"
#include "drive/helper/HelperTransport.h"
#include "drive/helper/posix/HelperProcess.h"

namespace fwpak::drive::helper {

namespace {

// pkexec runs the helper as root only when the path is the one the polkit action names.
constexpr const char* kPkexec = "/usr/bin/pkexec";
constexpr const char* kHelperPath = FWPAK_DRIVE_HELPER_PATH;
constexpr const char* kPolicyPath = FWPAK_DRIVE_HELPER_POLICY;

bool Present(const char* path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

bool DriveHelperInstalled() {
    return Present(kPkexec) && Present(kHelperPath) && Present(kPolicyPath);
}

std::unique_ptr<Transport> StartDriveHelper(const Transport& local,
                                            const std::string& directHelper) {
    auto channel = directHelper.empty() ? posix::StartHelperProcess({kPkexec, kHelperPath})
                                        : posix::StartHelperProcess({directHelper});
    if (!channel) return nullptr;
    return HelperTransport::Connect(std::move(channel), local);
}

}  // namespace fwpak::drive::helper
