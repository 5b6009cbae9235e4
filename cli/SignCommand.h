// fwpak-cli sign, and the signing that build does when given a key: an Authenticode signature
// inside a Windows program, a detached signature FILE.p7s beside an ELF program.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "cli/Commands.h"

namespace fwpak::cli {

// --key, --cert and --chain: the PEM files a signature is made with.
struct SigningFlags {
    std::string key;
    std::string cert;
    std::string chain;  // optional
    bool Given() const { return !key.empty() || !cert.empty(); }
};

struct SignOptions {
    std::string file;
    SigningFlags signing;
    bool json = false;
};
int RunSign(const CliContext& context, const SignOptions& options);

// What a signing ends with.
struct SignReport {
    std::string signature;  // the file that carries the signature: the program, or FILE.p7s
    bool detached = false;
    std::string signer;   // the signer certificate's subject
    std::string message;  // the last text shown
};

// Why the key and certificates cannot sign (the file and the fault), or empty when they can:
// build asks before it writes anything.
std::string SigningFilesError(const SigningFlags& flags);

// Signs `file` in place (a Windows program) or beside it (FILE.p7s), telling "Signed ..." on
// `texts` and any error on the error stream. Returns the exit code.
int SignFile(const CliContext& context, const std::filesystem::path& file,
             const SigningFlags& flags, std::ostream& texts, SignReport& report);

}  // namespace fwpak::cli
