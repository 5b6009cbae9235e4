// The drive helper on Linux: the installed fwpak-drive-helper, started through pkexec.
#include <chrono>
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
// A helper started directly greets at once; a program that has not greeted by then is none.
// (Through pkexec the greeting waits for the user's authentication: no limit there.)
constexpr std::chrono::milliseconds kDirectHelperGreetingLimit{5000};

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
    if (directHelper.empty()) return HelperTransport::Connect(std::move(channel), local);
    return HelperTransport::Connect(std::move(channel), local, kDirectHelperGreetingLimit);
}

}  // namespace fwpak::drive::helper
