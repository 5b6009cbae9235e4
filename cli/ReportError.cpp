#include <ostream>

#include "cli/Commands.h"
#include "ui/terminal/TerminalText.h"

namespace fwpak::cli {

void ReportError(const CliContext& context, const std::string& message) {
    context.err << "fwpak-cli: " << ui::TerminalSafe(message) << "\n" << std::flush;
}

}  // namespace fwpak::cli
