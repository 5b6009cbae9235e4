// A reader that goes away (fwpak-cli flash ... | head) must not end a flash halfway: with the
// broken-pipe signal ignored, a write to it fails instead, the run goes on, and the exit code
// still says what happened to the drive. Systems without the signal fail such writes anyway.
#pragma once

#include <csignal>

namespace fwpak::cli {

inline void LetWritesToAGoneReaderFail() {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace fwpak::cli
