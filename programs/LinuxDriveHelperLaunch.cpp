// The drive helper on Linux: the installed fwpak-drive-helper, started through pkexec.
#include <filesystem>
#include <system_error>

#include "drive/helper/HelperTransport.h"
#include "drive/helper/posix/HelperProcess.h"
#include "programs/DriveHelperLaunch.h"

namespace fwpak::programs {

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

std::unique_ptr<drive::Transport> StartDriveHelper(const drive::Transport& local,
                                                   const std::string& directHelper) {
    auto channel = directHelper.empty()
                       ? drive::helper::posix::StartHelperProcess({kPkexec, kHelperPath})
                       : drive::helper::posix::StartHelperProcess({directHelper});
    if (!channel) return nullptr;
    return drive::helper::HelperTransport::Connect(std::move(channel), local);
}

}  // namespace fwpak::programs
