// The platform services on Linux: real sleeps, /proc/self/exe, systemctl for the restart,
// logind's inhibitor lock. They are this system's native platform (platform/NativePlatform.h).
#include "platform/linux/LinuxPlatform.h"

#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "platform/NativePlatform.h"
#include "platform/linux/LogindInhibitor.h"
#include "platform/linux/PowerSupplies.h"
#include "platform/linux/TerminationSignals.h"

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

// systemctl hands the request to systemd-logind, which checks that the caller may reboot. Other
// programs' inhibitor locks are respected (an update in progress, work the desktop protects):
// while one blocks, systemctl refuses and the failure is reported. Fixed arguments, no shell.
RestartOutcome LinuxPlatform::Restart() {
    const char* const argv[] = {services_.systemctl.c_str(), "reboot", nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, services_.systemctl.c_str(), nullptr, nullptr,
                     const_cast<char* const*>(argv), environ) != 0) {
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

std::unique_ptr<ShutdownHold> LinuxPlatform::HoldOffShutdown(const std::string& who,
                                                             const std::string& why) {
    return TakeLogindInhibitor(services_.systemBus, who, why);
}

void LinuxPlatform::HoldTermination() {
    HoldTerminationSignals();
}

void LinuxPlatform::ReleaseTermination() {
    ReleaseTerminationSignals();
}

bool LinuxPlatform::TerminationRequested() const {
    return TerminationSignalArrived();
}

namespace {

int DescriptorOf(StandardStream stream) {
    return stream == StandardStream::Input    ? STDIN_FILENO
           : stream == StandardStream::Output ? STDOUT_FILENO
                                              : STDERR_FILENO;
}

}  // namespace

bool LinuxPlatform::IsTerminal(StandardStream stream) const {
    return isatty(DescriptorOf(stream)) == 1;
}

int LinuxPlatform::TerminalColumns(StandardStream stream) const {
    winsize size{};
    if (ioctl(DescriptorOf(stream), TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

PowerState LinuxPlatform::Power() const {
    return ReadPowerSupplies();
}

}  // namespace fwpak::platform::linuxos

namespace fwpak::platform {

std::unique_ptr<Platform> MakeNativePlatform() {
    return std::make_unique<linuxos::LinuxPlatform>();
}

}  // namespace fwpak::platform
