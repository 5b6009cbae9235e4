// The signer of flashers through OpenSSL: Authenticode (SHA-256) for Windows programs, a
// detached CMS signature for ELF programs.
#pragma once

#include "integrity/NativeSigner.h"
#include "integrity/openssl/OpensslPieces.h"

namespace fwpak::integrity::openssl {

class OpensslFlasherSigner : public FlasherSigner {
  public:
    std::string Load(const SigningFiles& files) override;
    SignedOutput Sign(std::span<const uint8_t> file) const override;

  private:
    SignedOutput SignPe(std::span<const uint8_t> file) const;
    SignedOutput SignElf(std::span<const uint8_t> file) const;

    KeyPtr key_;
    X509Ptr certificate_;
    std::vector<X509Ptr> chain_;
};

}  // namespace fwpak::integrity::openssl
