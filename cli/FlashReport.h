// The result of one fwpak-cli flash (or build) for scripts: one JSON object printed at the end.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace fwpak::cli {

// A flag that let through what fwpak-cli flash refuses without it.
struct AllowedByFlag {
    std::string flag;     // "--allow-any-drive"
    std::string allowed;  // what it let through
};

struct FlashReport {
    int exitCode = 0;
    std::string device;          // the drive's path; empty before a drive was chosen
    std::string identity;        // the drive's product id as its INQUIRY gives it
    std::string revisionBefore;  // empty when no flash was asked for
    std::string revisionAfter;   // after a completed flash
    std::string method;          // "critical", "profile" or "plain"
    std::string failedPhase;     // the phase that failed or was interrupted
    bool burnSent = false;
    std::optional<int> edition;  // the edition whose rules were followed
    std::string message;         // the last text the user was shown of the outcome
    std::string sense;           // a failed drive command's numbers in words; empty otherwise
    std::vector<AllowedByFlag> allowedByFlags;
    // With --trace: whether the trace holds every command sent (false when a write to it
    // failed, a full disk); unset without a trace.
    std::optional<bool> traceComplete;
    // A dry run that reached the flash's first command: the status is "would-flash".
    bool wouldFlash = false;
    // The flasher file's integrity (integrity/FileIntegrity.h names); empty before it was
    // checked.
    std::string checksum;
    std::string signatureState;
    std::string signer;
};

// The exit code's name: "done", "failed", "bad-input", "nothing-done", "not-allowed",
// "burn-failed", "interrupted", "helper-ended" (a dry run's flash that would be sent:
// "would-flash").
const char* StatusName(int exitCode);

// {"schema_version", "status", "exit_code", "device", "identity", "revision_before",
//  "revision_after", "method", "failed_phase", "burn_sent", "edition", "message", "sense",
//  "allowed_by_flags", "trace_complete", "checksum", "signature"}; empty texts are null;
// "allowed_by_flags" lists {"flag", "allowed"} for each flag that let something through;
// "trace_complete" is null without a trace; "signature" is {"state", "signer"}, null before the
// file was checked.
void PrintFlashReport(std::ostream& out, const FlashReport& report);

}  // namespace fwpak::cli
