/*
 * Gives a script one JSON object even when a command stops early. flash and build fill an
 * otherwise default report and send it through their own report printer, so its shape is that
 * printer's; every other command gets a small document built here.
 */
#include "cli/CommandErrorJson.h"

#include <nlohmann/json.hpp>

#include "cli/BuildReport.h"
#include "cli/FlashReport.h"
#include "cli/JsonOutput.h"

namespace fwpak::cli {

bool PrintsJson(std::string_view command) {
    for (const char* json : {"drives", "info", "models", "build", "flash"}) {
        if (command == json) return true;
    }
    return false;
}

void PrintCommandError(std::ostream& out, std::string_view command, int exitCode,
                       const std::string& message, const std::string& reason) {
    if (command == "flash") {
        FlashReport report;
        report.exitCode = exitCode;
        report.message = message;
        PrintFlashReport(out, report);
        return;
    }
    if (command == "build") {
        BuildReport report;
        report.exitCode = exitCode;
        report.message = message;
        report.reason = reason;
        PrintBuildReport(out, report);
        return;
    }
    nlohmann::ordered_json document = VersionedJsonDocument();
    document["status"] = StatusName(exitCode);
    document["exit_code"] = exitCode;
    document["message"] = message;
    // An absent reason is written as null, so the key is there either way.
    document["reason"] =
        reason.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(reason);
    PrintJson(out, document);
}

}  // namespace fwpak::cli
