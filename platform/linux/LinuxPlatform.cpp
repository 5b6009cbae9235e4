// The platform services on Linux: real sleeps, /proc/self/exe, systemctl for the restart.
#include "platform/linux/LinuxPlatform.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

extern char** environ;

namespace fwpak::platform::linuxos {

void LinuxPlatform::Wait(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::filesystem::path LinuxPlatform::ExecutablePath() const {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

std::filesystem::path LinuxPlatform::CurrentDirectory() const {
    std::error_code error;
    return std::filesystem::current_path(error);
}

bool LinuxPlatform::SetCurrentDirectory(const std::filesystem::path& directory) {
    std::error_code error;
    std::filesystem::current_path(directory, error);
    return !error;
}

std::unique_ptr<ProfileFile> LinuxPlatform::OpenProfileFile(const std::filesystem::path&) const {
    return nullptr;
}

// systemctl hands the request to systemd-logind, which checks that the caller may reboot.
// Fixed arguments, no shell.
RestartOutcome LinuxPlatform::Restart() {
    const char* const argv[] = {"systemctl", "reboot", "--ignore-inhibitors", nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "systemctl", nullptr, nullptr, const_cast<char* const*>(argv),
                     environ) != 0) {
        return {false, "systemctl reboot failed"};
    }
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);  // a signal is no answer from systemctl
    if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {false, "systemctl reboot failed"};
    }
    return {true, {}};
}

bool LinuxPlatform::IsTerminal(StandardStream stream) const {
    return isatty(stream == StandardStream::Input ? STDIN_FILENO : STDOUT_FILENO) == 1;
}

}  // namespace fwpak::platform::linuxos
