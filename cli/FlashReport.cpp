/*
 * Turns the result of a run into one JSON object for scripts. PrintFlashReport fills a versioned
 * document field by field, taking the status word from StatusName and writing null where a text is
 * empty, so that a script finds the same keys after every run. It only reads the report, which the
 * caller must have completed.
 */
#include "cli/FlashReport.h"

#include <nlohmann/json.hpp>

#include "cli/ExitCode.h"
#include "cli/JsonOutput.h"

namespace fwpak::cli {

// These words are part of the output scripts read, so changing one breaks them; a new exit code
// needs a case here or it prints as "unknown".
const char* StatusName(int exitCode) {
    switch (exitCode) {
        case kExitDone:
            return "done";
        case kExitFailed:
            return "failed";
        case kExitBadInput:
            return "bad-input";
        case kExitNothingDone:
            return "nothing-done";
        case kExitNotAllowed:
            return "not-allowed";
        case kExitBurnFailed:
            return "burn-failed";
        case kExitInterruptedBeforeBurn:
            return "interrupted";
        case kExitHelperEnded:
            return "helper-ended";
        default:
            break;
    }
    return "unknown";
}

namespace {

// Both branches are wrapped in the JSON type because the conditional operator needs one common
// type for null and text.
nlohmann::ordered_json TextOrNull(const std::string& text) {
    return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

}  // namespace

void PrintFlashReport(std::ostream& out, const FlashReport& report) {
    nlohmann::ordered_json document = VersionedJsonDocument();
    // A dry run's status replaces the exit code's name, while exit_code still carries the number
    // as it is. The ordered type prints the keys in the order they are assigned here.
    document["status"] = report.wouldFlash ? "would-flash" : StatusName(report.exitCode);
    document["exit_code"] = report.exitCode;
    document["device"] = TextOrNull(report.device);
    document["identity"] = TextOrNull(report.identity);
    document["revision_before"] = TextOrNull(report.revisionBefore);
    document["revision_after"] = TextOrNull(report.revisionAfter);
    document["method"] = TextOrNull(report.method);
    document["failed_phase"] = TextOrNull(report.failedPhase);
    document["burn_sent"] = report.burnSent;
    document["edition"] =
        report.edition ? nlohmann::ordered_json(*report.edition) : nlohmann::ordered_json(nullptr);
    document["message"] = TextOrNull(report.message);
    document["sense"] = TextOrNull(report.sense);
    // Created before the loop so that a run without such flags prints an empty array instead of
    // lacking the key.
    document["allowed_by_flags"] = nlohmann::ordered_json::array();
    for (const AllowedByFlag& allowed : report.allowedByFlags) {
        document["allowed_by_flags"].push_back(
            {{"flag", allowed.flag}, {"allowed", allowed.allowed}});
    }
    // Three outcomes: true, false, or null when no trace was asked for. Testing the optional alone
    // would confuse an incomplete trace with none.
    document["trace_complete"] = report.traceComplete
                                     ? nlohmann::ordered_json(*report.traceComplete)
                                     : nlohmann::ordered_json(nullptr);
    document["checksum"] = TextOrNull(report.checksum);
    // The state decides whether there is an object at all; inside it the signer can still be null,
    // as for an unsigned file.
    document["signature"] = report.signatureState.empty()
                                ? nlohmann::ordered_json(nullptr)
                                : nlohmann::ordered_json{{"state", report.signatureState},
                                                         {"signer", TextOrNull(report.signer)}};
    PrintJson(out, document);
}

}  // namespace fwpak::cli
