// The verifier of a build without one: a file that carries no signature is unsigned; one that
// does can't be checked here, and an unchecked signature is never taken for a good one.
#include "integrity/NativeVerifier.h"

#include "integrity/PeLayout.h"

namespace fwpak::integrity {

namespace {

class NoSignatureVerifier : public SignatureVerifier {
  public:
    SignatureVerdict Verify(std::span<const uint8_t> file,
                            std::optional<std::span<const uint8_t>> detached) const override {
        const auto layout = ReadPeLayout(file);
        const bool signedFile = detached || (layout && layout->HasCertificateTable());
        if (!signedFile) return {};
        return {SignatureState::Invalid, "", "no signature verifier in this build"};
    }
};

}  // namespace

std::unique_ptr<SignatureVerifier> MakeNativeSignatureVerifier(std::vector<std::string>) {
    return std::make_unique<NoSignatureVerifier>();
}

}  // namespace fwpak::integrity
