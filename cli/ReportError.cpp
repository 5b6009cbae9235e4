#include <filesystem>
#include <ostream>
#include <system_error>

#include "cli/Commands.h"
#include "common/TerminalText.h"

namespace fwpak::cli {

void ReportError(const CliContext& context, const std::string& message) {
    context.err << "fwpak-cli: " << text::TerminalSafe(message) << "\n" << std::flush;
}

void ReportDatabaseError(const CliContext& context, const app::flasherfile::ModelDatabase& database,
                         const std::filesystem::path& path) {
    context.err << text::TerminalSafe(database.error) << "\n";
    std::error_code error;
    if (!database.loadFailure.empty() && std::filesystem::exists(path, error)) {
        ReportError(context, database.loadFailure);
    }
}

}  // namespace fwpak::cli
