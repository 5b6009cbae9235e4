// The signature verifier through OpenSSL: a Windows program's Authenticode signature in its
// certificate table, or an ELF program's detached CMS signature; the signer is trusted when it
// chains to one of the trusted certificates and may sign code.
#pragma once

#include <string>
#include <vector>

#include "integrity/SignatureVerifier.h"
#include "integrity/openssl/OpensslPieces.h"

namespace fwpak::integrity::openssl {

class OpensslSignatureVerifier : public SignatureVerifier {
  public:
    explicit OpensslSignatureVerifier(std::vector<std::string> trustedPemFiles);
    SignatureVerdict Verify(std::span<const uint8_t> file,
                            std::optional<std::span<const uint8_t>> detached) const override;

  private:
    SignatureVerdict VerifyPe(std::span<const uint8_t> file) const;
    SignatureVerdict VerifyDetached(std::span<const uint8_t> file,
                                    std::span<const uint8_t> signature) const;
    // A signature that verifies: Valid, or Untrusted with the reason.
    SignatureVerdict JudgeSigner(X509* signer, STACK_OF(X509) * carried) const;

    std::vector<std::string> trustedPemFiles_;
};

}  // namespace fwpak::integrity::openssl
