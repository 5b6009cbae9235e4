// The error stream's messages of every command, and the check that a command's output reached
// its reader.
#include <cerrno>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "common/TerminalText.h"

namespace fwpak::cli {

void ReportError(const CliContext& context, const std::string& message) {
    context.err << "fwpak-cli: " << text::TerminalSafe(message) << "\n" << std::flush;
}

void ReportDatabaseError(const CliContext& context,
                         const app::flasherfile::ModelDatabase& database) {
    context.err << text::TerminalSafe(database.error) << "\n";
    // The window's message as it is, the system's reason on the next line.
    if (!database.loadFailure.empty()) ReportError(context, database.loadFailure);
    ReportDatabaseWarnings(context, database);
}

void ReportDatabaseWarnings(const CliContext& context,
                            const app::flasherfile::ModelDatabase& database) {
    for (const std::string& warning : database.warnings) ReportError(context, warning);
}

bool StandardOutputWritten(const CliContext& context) {
    // The flush hands what is left to the system; a refused write leaves its reason in errno.
    errno = 0;
    context.out.flush();
    if (context.out.good()) return true;
    const int error = errno;
    ReportError(context,
                "the output could not be written" +
                    (error != 0 ? ": " + std::generic_category().message(error) : std::string()));
    return false;
}

int ExitCodeAfterOutput(const CliContext& context, int exitCode, bool keepCode) {
    if (StandardOutputWritten(context) || keepCode || exitCode != kExitDone) return exitCode;
    return kExitFailed;
}

}  // namespace fwpak::cli
