#include <ostream>

#include "cli/Commands.h"
#include "common/TerminalText.h"

namespace fwpak::cli {

void ReportError(const CliContext& context, const std::string& message) {
    context.err << "fwpak-cli: " << text::TerminalSafe(message) << "\n" << std::flush;
}

}  // namespace fwpak::cli
