// Holding off SIGINT, SIGTERM and SIGHUP with sigaction: the handler only sets a flag, which
// the program reads between drive commands. SA_RESTART: a call under way when a signal arrives
// (a drive command, a read from the drive helper) goes on rather than failing midway. A second
// signal sets the same flag: it cannot end the process either.
#include "platform/linux/TerminationSignals.h"

#include <signal.h>

#include <array>

namespace fwpak::platform::linuxos {

namespace {

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t gArrived = 0;
int gHolds = 0;
std::array<struct sigaction, kSignals.size()> gPrevious{};

extern "C" void NoteTermination(int) {
    gArrived = 1;
}

}  // namespace

void HoldTerminationSignals() {
    if (gHolds++ > 0) return;
    gArrived = 0;
    struct sigaction action {};
    action.sa_handler = NoteTermination;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &action, &gPrevious[i]);
    }
}

void ReleaseTerminationSignals() {
    if (gHolds == 0 || --gHolds > 0) return;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &gPrevious[i], nullptr);
    }
}

bool TerminationSignalArrived() {
    return gHolds > 0 && gArrived != 0;
}

}  // namespace fwpak::platform::linuxos
