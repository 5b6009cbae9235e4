// The signature verifier of this build's system, made from the certificates to trust (PEM
// files). The command line and the window programs take theirs through this one function.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "integrity/SignatureVerifier.h"

namespace fwpak::integrity {

std::unique_ptr<SignatureVerifier> MakeNativeSignatureVerifier(
    std::vector<std::string> trustedPemFiles);

}  // namespace fwpak::integrity
