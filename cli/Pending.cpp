// Commands that wait for the model database reader, the builder and the sample data.
#include "cli/Commands.h"
#include "cli/ExitCode.h"

namespace fwpak::cli {

int RunModels(const CliContext& context, const ModelsOptions&) {
    ReportError(context, "models: not available yet");
    return kExitFailed;
}
int RunBuild(const CliContext& context, const BuildOptions&) {
    ReportError(context, "build: not available yet");
    return kExitFailed;
}
int RunDemo(const CliContext& context) {
    ReportError(context, "demo: not available yet");
    return kExitFailed;
}

}  // namespace fwpak::cli
