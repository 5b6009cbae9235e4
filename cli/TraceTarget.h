// Where flash --trace may write: a new file, or an earlier trace. The trace is never written
// over a file the run reads (the flasher, the simulated machine, the drive, the helper program)
// nor over any other existing file, which would be lost: the run is refused before anything is
// sent.
#pragma once

#include <string>
#include <vector>

namespace fwpak::cli {

// A file the run reads, and how a message names it.
struct RunInput {
    std::string path;
    std::string role;  // "the flasher being flashed"
};

// Empty when the trace may be written at `tracePath` (or when what stands there is for the trace
// file's own open to refuse: a link, a directory); otherwise why not, naming what is there.
std::string TraceTargetRefusal(const std::string& tracePath, const std::vector<RunInput>& inputs);

}  // namespace fwpak::cli
