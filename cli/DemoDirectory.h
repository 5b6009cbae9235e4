// Where the demo writes: a directory the user keeps (--keep) is used only when it is new or
// empty, so that no file of the user's is ever replaced by sample data; and a run of the demo
// that is asked to end, or whose output is closed, still ends through its own code, so that the
// scratch directory goes with it.
#pragma once

#include <filesystem>
#include <string>

#include "platform/Platform.h"

namespace fwpak::cli {

// Empty when the demo may write into `directory` (absent, or an empty directory); otherwise
// why not, naming what is in the way ("DIR: not empty: it holds Fwpak.INI; ...").
std::string KeepDirectoryRefusal(const std::filesystem::path& directory);

// For the demo's whole run: a termination request (Ctrl-C, SIGTERM, a closed terminal) is only
// noted, for the demo to stop at its next step; a closed output fails the writes to it instead
// of ending the process.
class DemoInterruptions {
  public:
    explicit DemoInterruptions(platform::Platform& platform);
    ~DemoInterruptions();
    DemoInterruptions(const DemoInterruptions&) = delete;
    DemoInterruptions& operator=(const DemoInterruptions&) = delete;

    bool Requested() const { return platform_.TerminationRequested(); }

  private:
    platform::Platform& platform_;
    void (*previousPipeHandler_)(int) = nullptr;
};

}  // namespace fwpak::cli
