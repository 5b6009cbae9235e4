// The result of one fwpak-cli build for scripts: one JSON object printed at the end.
#pragma once

#include <iosfwd>
#include <string>

namespace fwpak::cli {

struct BuildReport {
    int exitCode = 0;
    std::string flasher;  // the flasher written; empty when none was
    std::string message;  // the last text shown
    std::string reason;   // the system's reason when a file could not be read or written
};

// {"schema_version", "status", "exit_code", "flasher", "message", "reason"}; empty texts are
// null.
void PrintBuildReport(std::ostream& out, const BuildReport& report);

}  // namespace fwpak::cli
