// This build's signer and verifier: OpenSSL's.
#include <memory>

#include "integrity/NativeSigner.h"
#include "integrity/NativeVerifier.h"
#include "integrity/openssl/OpensslFlasherSigner.h"
#include "integrity/openssl/OpensslSignatureVerifier.h"

namespace fwpak::integrity {

// Ties both factories to OpenSSL: the verifier is built from the trusted PEM files, while the
// signer starts without a key, so its Load has to succeed before Sign can produce a signature.
std::unique_ptr<SignatureVerifier> MakeNativeSignatureVerifier(
    std::vector<std::string> trustedPemFiles) {
    return std::make_unique<openssl::OpensslSignatureVerifier>(std::move(trustedPemFiles));
}

std::unique_ptr<FlasherSigner> MakeNativeFlasherSigner() {
    return std::make_unique<openssl::OpensslFlasherSigner>();
}

}  // namespace fwpak::integrity
