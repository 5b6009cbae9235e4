// Signing a flasher: an Authenticode signature inside a Windows program, a detached signature
// (FLASHER.p7s) beside an ELF program. Only where the build has a signer (OpenSSL on Linux);
// MakeNativeFlasherSigner gives null on a system without one.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace fwpak::integrity {

// The PEM files a signature is made with.
struct SigningFiles {
    std::string key;          // the private key
    std::string certificate;  // the signer's certificate, matching the key
    std::string chain;        // optional: intermediate certificates, carried in the signature
};

struct SignedOutput {
    std::string error;  // empty: signed
    // The Windows program with its certificate table (detached == false), or the DER detached
    // signature of the ELF program (detached == true).
    bool detached = false;
    std::vector<uint8_t> bytes;
    std::string signer;  // the signer certificate's subject
};

class FlasherSigner {
  public:
    virtual ~FlasherSigner() = default;
    // Reads the key and certificates; an error text naming the file and the fault, else empty.
    virtual std::string Load(const SigningFiles& files) = 0;
    // Signs a program's whole bytes with what Load read.
    virtual SignedOutput Sign(std::span<const uint8_t> file) const = 0;
};

std::unique_ptr<FlasherSigner> MakeNativeFlasherSigner();

}  // namespace fwpak::integrity
