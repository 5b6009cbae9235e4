// fwpak-cli sign: a maker's signature on a flasher or template, through this system's signer.
// The signed program replaces the file only once complete (WriteWholeFile stages it), so a
// failure never leaves a half-signed program.
#include "cli/SignCommand.h"

#include <nlohmann/json.hpp>

#include <ostream>

#include "cli/ExitCode.h"
#include "cli/FlashReport.h"
#include "cli/JsonOutput.h"
#include "common/TerminalText.h"
#include "integrity/NativeSigner.h"
#include "platform/files/WholeFile.h"

namespace fwpak::cli {

namespace fs = std::filesystem;

namespace {

// Both functions below give this text when the factory returns a null signer, so a check made
// ahead of time and the signing itself refuse in the same words.
constexpr const char* kNoSigner =
    "sign: not available in this build (it has no signer); sign on Linux";

}  // namespace

std::string SigningFilesError(const SigningFlags& flags) {
    // A trial load: the signer is dropped when the function returns, so SignFile makes its own and
    // loads the same files again.
    const auto signer = integrity::MakeNativeFlasherSigner();
    if (!signer) return kNoSigner;
    return signer->Load({flags.key, flags.cert, flags.chain});
}

int SignFile(const CliContext& context, const fs::path& file, const SigningFlags& flags,
             std::ostream& texts, SignReport& report) {
    // Each failure below goes through here, so the error stream and report.message carry the same
    // text and the caller can return the exit code in the same statement.
    const auto refuse = [&](const std::string& message, int exitCode) {
        ReportError(context, message);
        report.message = message;
        return exitCode;
    };
    const auto signer = integrity::MakeNativeFlasherSigner();
    if (!signer) {
        return refuse(kNoSigner, kExitBadInput);
    }
    if (const std::string error = signer->Load({flags.key, flags.cert, flags.chain});
        !error.empty()) {
        return refuse(error, kExitBadInput);
    }
    const auto program = platform::files::ReadWholeFile(file, platform::files::kProgramLimit);
    if (!program.Ok()) return refuse(program.error, kExitBadInput);
    // Sign gets a view of program.bytes, not a buffer of its own, so program must stay alive and
    // unchanged until the call returns.
    const integrity::SignedOutput signedOutput =
        signer->Sign(std::span<const uint8_t>(program.bytes.data(), program.bytes.size()));
    if (!signedOutput.error.empty()) {
        return refuse(file.string() + ": " + signedOutput.error, kExitBadInput);
    }

    // The suffix is added to the whole name, not put in place of the extension: TOOL.elf gives
    // TOOL.elf.p7s. Without a detached signature the target is the input itself.
    const fs::path target = signedOutput.detached ? fs::path(file.string() + ".p7s") : file;
    std::error_code statusError;
    // A detached signature is plain data and gets mode 0644. A program signed in place is written
    // with the mode the file has now, so its execute bits survive the replacement.
    const fs::perms permissions = signedOutput.detached
                                      ? fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read | fs::perms::others_read
                                      : fs::status(file, statusError).permissions();
    // The result holds a message only on failure. The refusals above give kExitBadInput; only a
    // failed write gives kExitFailed.
    if (const auto error =
            platform::files::WriteWholeFile(target, signedOutput.bytes, permissions)) {
        return refuse(*error, kExitFailed);
    }
    // Filled only after the write succeeded: a refused signing leaves signature and signer empty,
    // which RunSign prints as null.
    report.signature = target.string();
    report.detached = signedOutput.detached;
    report.signer = signedOutput.signer;
    const std::string name = file.filename().string();
    report.message = signedOutput.detached
                         ? "Signed " + name + ": signature in " + target.filename().string() +
                               " (signer: " + signedOutput.signer + ")"
                         : "Signed " + name + " (signer: " + signedOutput.signer + ")";
    // The file name and the certificate's subject come from outside the program, so they are
    // masked for the terminal; report.message keeps them unmasked for the JSON.
    texts << text::TerminalSafeLine(report.message) << "\n";
    return kExitDone;
}

int RunSign(const CliContext& context, const SignOptions& options) {
    SignReport report;
    std::ostream& texts = options.json ? context.err : context.out;
    const int exitCode = SignFile(context, options.file, options.signing, texts, report);
    if (options.json) {
        // Both arms are spelled ordered_json because a conditional expression needs one common
        // type.
        const auto orNull = [](const std::string& text) {
            return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
        };
        nlohmann::ordered_json document = VersionedJsonDocument();
        document["status"] = StatusName(exitCode);
        document["exit_code"] = exitCode;
        document["file"] = options.file;
        document["signature"] = orNull(report.signature);
        document["detached"] = report.detached;
        document["signer"] = orNull(report.signer);
        document["message"] = orNull(report.message);
        PrintJson(context.out, document);
    }
    return exitCode;
}

}  // namespace fwpak::cli
