/*
 * Turns the outcome of one build into a single JSON object for scripts, with the status word
 * derived from the exit code so that the two agree.
 */
#include "cli/BuildReport.h"

#include <nlohmann/json.hpp>

#include "cli/FlashReport.h"
#include "cli/JsonOutput.h"

namespace fwpak::cli {

void PrintBuildReport(std::ostream& out, const BuildReport& report) {
    const auto textOrNull = [](const std::string& text) {
        return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
    };
    nlohmann::ordered_json document = VersionedJsonDocument();
    document["status"] = StatusName(report.exitCode);
    document["exit_code"] = report.exitCode;
    document["flasher"] = textOrNull(report.flasher);
    // A build told to sign that ended before a signature was made still has this key, as null.
    if (report.signRequested) document["signature"] = textOrNull(report.signature);
    document["message"] = textOrNull(report.message);
    document["reason"] = textOrNull(report.reason);
    document["warnings"] = report.warnings;
    PrintJson(out, document);
}

}  // namespace fwpak::cli
