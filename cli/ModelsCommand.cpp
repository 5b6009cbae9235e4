// fwpak-cli models DB.INI: the models of a model database as template mode reads them.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <ostream>
#include <system_error>

#include "app/flasherfile/ModelDatabase.h"
#include "cli/CommandErrorJson.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/Files.h"
#include "cli/JsonOutput.h"
#include "common/TerminalText.h"

namespace fwpak::cli {

// Text output is written model by model inside the loop, whereas JSON is gathered first and
// printed once as a single document.
int RunModels(const CliContext& context, const ModelsOptions& options) {
    const app::flasherfile::ModelDatabase database =
        app::flasherfile::ReadModelDatabase(FullPath(options.database), context.platform);
    // ReportDatabaseError prints the warnings too, so this branch returns before the call below
    // would repeat them.
    if (!database.Ok()) {
        ReportDatabaseError(context, database);
        if (options.json) {
            PrintCommandError(context.out, "models", kExitBadInput, database.error,
                              database.loadFailure);
        }
        return kExitBadInput;
    }
    ReportDatabaseWarnings(context, database);

    // Made an array explicitly, so that a database without models prints [] and not null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < database.models.size(); ++i) {
        const auto& read = database.models[i];
        const std::string entry = app::flasherfile::DropDownEntry(read);
        // Only the text form needs TerminalSafeLine here; PrintJson does its own escaping of
        // control characters.
        if (!options.json) {
            // The index is the one build --model takes.
            context.out << i << "  " << text::TerminalSafeLine(entry) << "\n";
            continue;
        }
        // "entry" shows the model as it was read, while the other fields come from the normalised
        // copy, so the two can differ for the same model.
        const app::flasherfile::ModelEntry written = app::flasherfile::NormalisedForPackage(read);
        list.push_back({{"entry", entry},
                        {"model", written.model},
                        {"inquiry", written.inquiry},
                        {"fw_range", written.fwRange},
                        {"bin_mask", written.binMask},
                        {"vendor", written.vendor},
                        {"note", written.note}});
    }
    if (options.json) {
        nlohmann::ordered_json document = VersionedJsonDocument();
        document["models"] = list;
        document["warnings"] = database.warnings;
        PrintJson(context.out, document);
    }
    return kExitDone;
}

}  // namespace fwpak::cli
