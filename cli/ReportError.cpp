#include <ostream>

#include "cli/Commands.h"

namespace fwpak::cli {

void ReportError(const CliContext& context, const std::string& message) {
    context.err << "fwpak-cli: " << message << "\n" << std::flush;
}

}  // namespace fwpak::cli
