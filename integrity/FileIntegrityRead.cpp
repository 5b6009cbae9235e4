// Reading a flasher and its detached signature for the integrity verdict.
#include "integrity/FileIntegrityRead.h"

#include <system_error>

#include "platform/PathText.h"
#include "platform/files/WholeFile.h"

namespace fwpak::integrity {

namespace files = platform::files;

namespace {

// A detached signature is a few kilobytes: a certificate chain and the signature.
constexpr files::SizeLimit kSignatureLimit{1u << 20, "a signature"};

}  // namespace

FileIntegrityRead ReadFileIntegrity(const std::filesystem::path& path,
                                    const SignatureVerifier& verifier) {
    FileIntegrityRead read;
    const files::WholeFile file = files::ReadWholeFile(path, files::kProgramLimit);
    if (!file.Ok()) {
        read.error = file.error;
        return read;
    }
    std::filesystem::path signaturePath = path;
    signaturePath += ".p7s";
    std::error_code error;
    std::optional<files::WholeFile> signature;
    // A name that is there at all is read: a signature that can't be read is not taken for none.
    if (std::filesystem::symlink_status(signaturePath, error).type() !=
        std::filesystem::file_type::not_found) {
        signature = files::ReadWholeFile(signaturePath, kSignatureLimit);
        if (!signature->Ok()) {
            read.error = signature->error;
            return read;
        }
    }
    std::optional<std::span<const uint8_t>> detached;
    if (signature) detached = std::span<const uint8_t>(signature->bytes);
    read.integrity = CheckFileIntegrity(file.bytes, detached, verifier);
    return read;
}

}  // namespace fwpak::integrity
