/*
 * Decides whether the demo may write into a directory, by listing what is there without changing
 * it, and guards the run against signals. A DemoInterruptions object changes the process's signal
 * handling while it lives and puts it back in its destructor, so it has to span the whole run.
 */
#include "cli/DemoDirectory.h"

#include <algorithm>
#include <csignal>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/flasherfile/FlasherBuild.h"
#include "sampledata/SampleData.h"

namespace fwpak::cli {

namespace fs = std::filesystem;

namespace {

// The names the demo writes: the database, the images and their flashers.
bool IsDemoFile(const std::string& name) {
    if (name == sampledata::kSampleDatabaseName) return true;
    for (const auto& image : sampledata::SampleImages()) {
        if (name == image.fileName || name == app::flasherfile::FlasherOutputName(image.fileName))
            return true;
    }
    return false;
}

}  // namespace

std::string KeepDirectoryRefusal(const fs::path& directory) {
    std::error_code error;
    // symlink_status does not follow a link, so a dangling link counts as present and is refused
    // by the iterator's error instead of passing as a new directory.
    if (!fs::exists(fs::symlink_status(directory, error))) return {};
    fs::directory_iterator entries(directory, error);
    if (error) return directory.string() + ": " + error.message();
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.path().filename().string());
    if (names.empty()) return {};
    // Directory order is unspecified; sorting makes the named file the same on each run.
    std::sort(names.begin(), names.end());
    // A file the demo would write is the one to name; any other when there is none.
    const auto demoFile = std::find_if(names.begin(), names.end(), IsDemoFile);
    const std::string& named = demoFile != names.end() ? *demoFile : names.front();
    return directory.string() + ": not empty: it holds " + named +
           "; the demo keeps its files only in a new or empty directory";
}

DemoInterruptions::DemoInterruptions(platform::Platform& platform) : platform_(platform) {
    platform_.HoldTermination();
#ifdef SIGPIPE
    previousPipeHandler_ = std::signal(SIGPIPE, SIG_IGN);
#endif
}

DemoInterruptions::~DemoInterruptions() {
#ifdef SIGPIPE
    // SIG_ERR means the handler was never replaced, so there is nothing to put back.
    if (previousPipeHandler_ != SIG_ERR) std::signal(SIGPIPE, previousPipeHandler_);
#endif
    platform_.ReleaseTermination();
}

}  // namespace fwpak::cli
