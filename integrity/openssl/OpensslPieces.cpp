// Owning handles and texts shared by the OpenSSL signer and verifier.
#include "integrity/openssl/OpensslPieces.h"

#include <openssl/err.h>
#include <openssl/pem.h>

namespace fwpak::integrity::openssl {

BioPtr MemoryBio(std::span<const uint8_t> bytes) {
    return BioPtr(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

std::vector<X509Ptr> ReadPemCertificates(const std::string& path) {
    std::vector<X509Ptr> certificates;
    BioPtr file(BIO_new_file(path.c_str(), "r"));
    if (!file) {
        // A failed open leaves entries in OpenSSL's error queue. Left there, a later
        // TakeOpensslError would report them as the cause of some unrelated failure.
        ERR_clear_error();
        return certificates;
    }
    // Each call hands over one newly allocated certificate, which the vector then owns. A null
    // result ends the loop, be it the end of the file or a block that does not parse, so the
    // certificates read before a bad block are kept.
    while (X509* certificate = PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr)) {
        certificates.emplace_back(certificate);
    }
    ERR_clear_error();  // the end of the file reads as an error
    return certificates;
}

std::string SubjectLine(const X509* certificate) {
    BioPtr out(BIO_new(BIO_s_mem()));
    // XN_FLAG_ONELINE carries the flag that escapes bytes above 127. Taking it out leaves names
    // with accents or other scripts as readable UTF-8.
    X509_NAME_print_ex(out.get(), X509_get_subject_name(certificate), 0,
                       XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, so the text is copied into a string before
    // `out` is freed.
    const long size = BIO_get_mem_data(out.get(), &data);
    return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

std::string TakeOpensslError(const std::string& fallback) {
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0) return fallback;
    const char* reason = ERR_reason_error_string(code);
    return reason ? std::string(reason) : fallback;
}

}  // namespace fwpak::integrity::openssl
