// The result of one fwpak-cli build for scripts: one JSON object printed at the end.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace fwpak::cli {

struct BuildReport {
    int exitCode = 0;
    std::string flasher;  // the flasher written; empty when none was
    // Whether the build was told to sign what it writes, and then the file carrying the
    // signature (the flasher itself, or its detached signature); only such a build names it.
    bool signRequested = false;
    std::string signature;
    std::string message;  // the last text shown
    std::string reason;   // the system's reason when a file could not be read or written
    std::vector<std::string> warnings;  // what the model database's reader noticed
};

// {"schema_version", "status", "exit_code", "flasher", ["signature",] "message", "reason",
// "warnings"}; empty texts are null.
void PrintBuildReport(std::ostream& out, const BuildReport& report);

}  // namespace fwpak::cli
