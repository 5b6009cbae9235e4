// What info and flash ask of a flasher file's integrity: the machine's settings (fwpak.conf),
// the certificates to trust (the machine's trusted/ and --trust), and the verdict on the file
// with the texts it is shown by.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "integrity/FileIntegrity.h"
#include "platform/Platform.h"

namespace fwpak::cli {

struct MachineSettings {
    bool requireSignature = false;  // require-signature = true
};

struct MachineSettingsRead {
    MachineSettings settings;
    std::string error;  // "PATH: reason" or "PATH: line N: what is wrong"; empty when read
};

// fwpak.conf in the platform's settings directory: "key = value" lines, '#' starts a comment.
// No file (or no settings directory): the defaults. A file that can't be read or a value that
// is neither true nor false is an error, never taken for the default.
MachineSettingsRead ReadMachineSettings(const platform::Platform& platform);

struct TrustedCertificates {
    std::vector<std::string> files;
    std::string error;  // a --trust file that is not a readable regular file: "PATH: reason"
};

// The *.pem files of trusted/ in the settings directory (in name order), then `trustFlags`.
TrustedCertificates FindTrustedCertificates(const platform::Platform& platform,
                                            const std::vector<std::string>& trustFlags);

struct FlasherIntegrityRead {
    std::optional<integrity::FileIntegrity> integrity;
    std::string error;
};

// The verdict on `path` (and `path`.p7s) by this build's verifier, trusting `trusted`.
FlasherIntegrityRead CheckFlasherIntegrity(const std::string& path,
                                           const std::vector<std::string>& trusted);

// The signature line's text: "valid, signed by SUBJECT", "untrusted, signed by SUBJECT",
// "invalid: REASON", "unsigned".
std::string SignatureText(const integrity::SignatureVerdict& verdict);

}  // namespace fwpak::cli
