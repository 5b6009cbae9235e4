// The portable integrity verdict: the checksum is computed here, the signature asked of the
// verifier the caller hands in.
#include "integrity/FileIntegrity.h"

#include "integrity/PeLayout.h"

namespace fwpak::integrity {

// Compares the stored PE checksum with a computed one. A file without a PE layout and a zero field
// both give Absent, which Damaged() does not count as damage.
ChecksumState CheckChecksum(std::span<const uint8_t> file) {
    const auto layout = ReadPeLayout(file);
    if (!layout) return ChecksumState::Absent;
    const uint32_t stored = ReadLe32(file, layout->checksumOffset);
    if (stored == 0) return ChecksumState::Absent;
    // The field's offset goes along because the stored value can't be part of the sum it is
    // compared with.
    return PeChecksum(file, layout->checksumOffset) == stored ? ChecksumState::Valid
                                                              : ChecksumState::Invalid;
}

// Asks for the signature whatever the checksum gave, so the verdict carries both findings and
// Damaged() can weigh either.
FileIntegrity CheckFileIntegrity(std::span<const uint8_t> file,
                                 std::optional<std::span<const uint8_t>> detached,
                                 const SignatureVerifier& verifier) {
    FileIntegrity integrity;
    integrity.checksum = CheckChecksum(file);
    integrity.signature = verifier.Verify(file, detached);
    return integrity;
}

// Absent leaves the switch for the last return, which also covers a value outside the enum, so the
// result is never null.
const char* ChecksumStateName(ChecksumState state) {
    switch (state) {
        case ChecksumState::Valid:
            return "valid";
        case ChecksumState::Invalid:
            return "invalid";
        case ChecksumState::Absent:
            break;
    }
    return "absent";
}

// Unsigned takes the same way out as Absent above.
const char* SignatureStateName(SignatureState state) {
    switch (state) {
        case SignatureState::Valid:
            return "valid";
        case SignatureState::Untrusted:
            return "untrusted";
        case SignatureState::Invalid:
            return "invalid";
        case SignatureState::Unsigned:
            break;
    }
    return "unsigned";
}

}  // namespace fwpak::integrity
