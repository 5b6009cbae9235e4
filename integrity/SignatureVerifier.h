// The question a flasher's signature answers, asked of whichever verifier the system has (the
// Linux adapter through OpenSSL, the Windows adapter through the system's own verifier). The
// portable integrity check and every front-end see only this interface.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace fwpak::integrity {

enum class SignatureState {
    Unsigned,   // no signature: no certificate table in a PE file, no detached file beside
    Valid,      // verifies and chains to a trusted certificate with the code-signing usage
    Untrusted,  // verifies, but its signer does not chain to a trusted certificate
    Invalid,    // the digest or the signature does not verify, or the table is malformed
};

struct SignatureVerdict {
    SignatureState state = SignatureState::Unsigned;
    std::string signer;  // the signer certificate's subject, when one could be read
    std::string reason;  // why it is Invalid or Untrusted, in one line
};

class SignatureVerifier {
  public:
    virtual ~SignatureVerifier() = default;
    // file: the flasher's whole bytes. detached: the bytes of the detached signature that lies
    // beside it (FLASHER.p7s), when there is one; a PE file's signature is in its own table.
    virtual SignatureVerdict Verify(std::span<const uint8_t> file,
                                    std::optional<std::span<const uint8_t>> detached) const = 0;
};

}  // namespace fwpak::integrity
