// Holding off SIGINT, SIGTERM, SIGHUP and SIGQUIT with sigaction: the handler only sets a flag,
// which the program reads between drive commands. SA_RESTART: a call under way when a signal
// arrives (a drive command, a read from the drive helper) goes on rather than failing midway. A
// second signal sets the same flag: it cannot end the process either. A signal the process was
// started with ignored (nohup, a shell's background job) stays ignored: it asks for nothing.
#include "platform/linux/TerminationSignals.h"

#include <signal.h>

#include <array>

namespace fwpak::platform::linuxos {

namespace {

constexpr std::array<int, 4> kSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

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
        ::sigaction(kSignals[i], nullptr, &gPrevious[i]);
        if (gPrevious[i].sa_handler == SIG_IGN) continue;
        ::sigaction(kSignals[i], &action, nullptr);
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
