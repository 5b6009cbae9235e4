// One verdict on a flasher file's integrity, the same on every system and in every front-end:
// its PE checksum (valid, invalid, or absent where there is none to check) and its signature
// as the system's verifier finds it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "integrity/SignatureVerifier.h"

namespace fwpak::integrity {

enum class ChecksumState {
    Valid,    // a PE file whose nonzero checksum field matches its bytes
    Invalid,  // a PE file whose nonzero checksum field does not
    Absent,   // a PE file whose field is zero, or a file with no such field (ELF)
};

struct FileIntegrity {
    ChecksumState checksum = ChecksumState::Absent;
    SignatureVerdict signature;

    // Damaged or tampered with: never flashed.
    bool Damaged() const {
        return checksum == ChecksumState::Invalid || signature.state == SignatureState::Invalid;
    }
};

ChecksumState CheckChecksum(std::span<const uint8_t> file);

// `detached`: the bytes of the signature file beside the flasher (FLASHER.p7s), when one lies
// there.
FileIntegrity CheckFileIntegrity(std::span<const uint8_t> file,
                                 std::optional<std::span<const uint8_t>> detached,
                                 const SignatureVerifier& verifier);

// The names the program prints and writes in JSON: "valid", "invalid", "absent"; "unsigned",
// "valid", "untrusted", "invalid".
const char* ChecksumStateName(ChecksumState state);
const char* SignatureStateName(SignatureState state);

}  // namespace fwpak::integrity
