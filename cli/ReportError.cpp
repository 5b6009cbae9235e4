#include <filesystem>
#include <ostream>
#include <system_error>

#include "cli/Commands.h"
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

}  // namespace fwpak::cli
