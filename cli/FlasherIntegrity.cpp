// The machine's settings and trusted certificates, and the verdict on a flasher file.
#include "cli/FlasherIntegrity.h"

#include <algorithm>
#include <sstream>
#include <system_error>

#include "common/TerminalText.h"
#include "integrity/FileIntegrityRead.h"
#include "integrity/NativeVerifier.h"
#include "platform/PathText.h"
#include "platform/files/WholeFile.h"

namespace fwpak::cli {

namespace files = platform::files;

namespace {

// 64u << 10 is 65536 bytes. The same limit applies to the certificates named by --trust.
constexpr files::SizeLimit kSettingsLimit{64u << 10, "a settings file"};

// Dropping '\r' makes a file with Windows line ends read like any other. The blank check comes
// first because the length is computed from found positions: " ab " gives first 1 and last 2, so 2
// characters.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

MachineSettingsRead ReadMachineSettings(const platform::Platform& platform) {
    MachineSettingsRead read;
    const std::filesystem::path directory = platform.SettingsDirectory();
    if (directory.empty()) return read;
    const std::filesystem::path path = directory / "fwpak.conf";
    std::error_code error;
    // symlink_status does not follow links, so a dangling link is not taken for a missing file and
    // goes on to the read. Only a plain not_found means the defaults.
    if (std::filesystem::symlink_status(path, error).type() ==
        std::filesystem::file_type::not_found) {
        return read;
    }
    const files::WholeFile file = files::ReadWholeFile(path, kSettingsLimit);
    if (!file.Ok()) {
        read.error = file.error;
        return read;
    }
    std::istringstream lines(std::string(file.bytes.begin(), file.bytes.end()));
    std::string line;
    // The number goes up in the loop header, so blank, comment and skipped lines count too and an
    // error names the line an editor shows.
    for (int number = 1; std::getline(lines, line); ++number) {
        // Without a '#', find returns npos and substr keeps the whole line. "require-signature =
        // true # lab" is cut to "require-signature = true".
        line = Trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const auto equals = line.find('=');
        // Without an '=' the whole line becomes the key, so a bare "require-signature" gets an
        // empty value and is refused below.
        const std::string key = Trimmed(line.substr(0, equals));
        if (key != "require-signature") continue;  // settings of other parts of the program
        const std::string value =
            equals == std::string::npos ? std::string() : Trimmed(line.substr(equals + 1));
        // The match is exact: "True", "yes" and "1" are errors, so a mistyped value can't quietly
        // leave signatures optional.
        if (value != "true" && value != "false") {
            read.error = platform::PathToText(path) + ": line " + std::to_string(number) +
                         ": require-signature takes true or false";
            return read;
        }
        // Reading goes on after a match, so the last of several such lines decides, and a bad one
        // further down is still an error.
        read.settings.requireSignature = value == "true";
    }
    return read;
}

// Callers must check `error` before using `files`, since a bad --trust file returns with the
// certificates gathered up to then.
TrustedCertificates FindTrustedCertificates(const platform::Platform& platform,
                                            const std::vector<std::string>& trustFlags) {
    TrustedCertificates trusted;
    if (const std::filesystem::path directory = platform.SettingsDirectory(); !directory.empty()) {
        std::error_code error;
        std::vector<std::string> found;
        // The error_code overloads keep a missing trusted/ directory from throwing; the loop then
        // does not run and no machine certificates are added.
        for (std::filesystem::directory_iterator entry(directory / "trusted", error), end;
             !error && entry != end; entry.increment(error)) {
            if (entry->path().extension() == ".pem" && entry->is_regular_file(error)) {
                found.push_back(platform::PathToText(entry->path()));
            }
        }
        // Directory iteration has no defined order; sorting gives the same list on each run.
        std::sort(found.begin(), found.end());
        trusted.files = std::move(found);
    }
    for (const std::string& file : trustFlags) {
        // Read here as every input is, so that a mistyped name is told, not silently trusted
        // as nothing.
        const files::WholeFile certificate =
            files::ReadWholeFile(platform::PathFromText(file), kSettingsLimit);
        if (!certificate.Ok()) {
            trusted.error = certificate.error;
            return trusted;
        }
        // Only the name is kept, as it was typed; the bytes read above serve just to prove that
        // the file can be read.
        trusted.files.push_back(file);
    }
    return trusted;
}

// The trusted list is fixed when the verifier is made, so a new one is built for each call. A read
// error is handed on in `error` for the caller to judge.
FlasherIntegrityRead CheckFlasherIntegrity(const std::string& path,
                                           const std::vector<std::string>& trusted) {
    const auto verifier = integrity::MakeNativeSignatureVerifier(trusted);
    auto read = integrity::ReadFileIntegrity(platform::PathFromText(path), *verifier);
    return {std::move(read.integrity), std::move(read.error)};
}

// The signer or reason is added only when there is one; with an empty signer a valid verdict reads
// just as the state's name.
std::string SignatureText(const integrity::SignatureVerdict& verdict) {
    std::string text = integrity::SignatureStateName(verdict.state);
    switch (verdict.state) {
        case integrity::SignatureState::Valid:
        case integrity::SignatureState::Untrusted:
            if (!verdict.signer.empty()) text += ", signed by " + verdict.signer;
            break;
        case integrity::SignatureState::Invalid:
            if (!verdict.reason.empty()) text += ": " + verdict.reason;
            break;
        case integrity::SignatureState::Unsigned:
            break;
    }
    // Cleaned as the last step so that the signer and reason, which are not this program's own
    // words, pass through it as well.
    return text::TerminalSafeLine(text);
}

}  // namespace fwpak::cli
