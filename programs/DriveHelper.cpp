// fwpak-drive-helper: executes the commands of a flash on this machine's optical drives for the
// program that started it, over its standard input and output, and nothing else (the allow-list
// in drive/helper/CommandAllowList.h). Started through pkexec by a program that lacks the rights
// to write to drives; ends when that program closes the pipe.
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "drive/helper/HelperLoop.h"
#include "drive/helper/posix/FdChannel.h"
#include "drive/linux/LinuxTransport.h"
#include "platform/NativePlatform.h"

int main() {
    using namespace fwpak::drive;
    // Started by hand on a terminal, its frames would be binary bytes on the screen: it says what
    // it is instead, and serves nothing.
    if (::isatty(STDIN_FILENO) != 0 || ::isatty(STDOUT_FILENO) != 0) {
        std::fputs(
            "fwpak-drive-helper: the drive helper of Fwpak, started by fwpak-cli and the Fwpak "
            "window (through pkexec) to reach the drives; it talks to them over its standard "
            "input and output, not to a person. Run fwpak-cli or Fwpak instead.\n",
            stderr);
        return 2;
    }
    helper::posix::IgnoreBrokenPipes();
    // Ctrl-C, a closed terminal and a plain kill reach this process too: the program that
    // started it holds them off during a flash, and decides; the helper goes on until that
    // program closes the pipe, so a command that changes a drive is never cut off halfway.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    const auto platform = fwpak::platform::MakeNativePlatform();
    // The helper's own hold, so a burn under way keeps the system up even when the program
    // that asked for it has died.
    const helper::HoldOffShutdown holdOffShutdown = [&platform] {
        return platform->HoldOffShutdown("fwpak-drive-helper",
                                         "The firmware of an optical drive is being rewritten");
    };
    helper::posix::FdChannel channel(STDIN_FILENO, STDOUT_FILENO, false);
    linuxos::LinuxTransport transport;
    return helper::ServeRequests(transport, channel, holdOffShutdown);
}
