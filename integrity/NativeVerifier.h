// The signature verifier of the system this build is for: OpenSSL on Linux, the system's own
// verifier on Windows. trustedPemFiles: the certificates a signer must chain to.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "integrity/SignatureVerifier.h"

namespace fwpak::integrity {

std::unique_ptr<SignatureVerifier> MakeNativeSignatureVerifier(
    std::vector<std::string> trustedPemFiles);

}  // namespace fwpak::integrity
