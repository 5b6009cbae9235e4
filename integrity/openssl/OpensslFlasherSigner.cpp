// Signing through OpenSSL. A Windows program gets an Authenticode signature: the SHA-256 digest
// of the file (checksum field, certificate table entry and table left out) in an
// SpcIndirectDataContent, signed as PKCS#7 SignedData, appended as the certificate table, and
// the PE checksum written anew. An ELF program gets a detached CMS signature of its bytes.
#include "integrity/openssl/OpensslFlasherSigner.h"

#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>

#include <cerrno>
#include <cstring>

#include "integrity/PeLayout.h"
#include "integrity/openssl/Authenticode.h"

namespace fwpak::integrity::openssl {
namespace {

// A key protected by a passphrase is refused rather than asked for on the terminal.
int NoPassphrase(char*, int, int, void*) {
    // A negative result tells OpenSSL that there is no passphrase, so reading the key fails and
    // Load reports it.
    return -1;
}

// Call it straight after the failed open, before another call can change errno; Load sets errno to
// 0 ahead of each open for the same reason.
std::string Unreadable(const std::string& path) {
    return path + ": " + std::strerror(errno);
}

bool IsElf(std::span<const uint8_t> file) {
    return file.size() >= 4 && file[0] == 0x7F && file[1] == 'E' && file[2] == 'L' &&
           file[3] == 'F';
}

// The NID of an object identifier OpenSSL has no name for, registered once.
int NidOf(const char* oid, const char* name) {
    // Once created, the identifier is known to the whole process, so later signatures find it here
    // and don't register it twice.
    const int known = OBJ_txt2nid(oid);
    return known != NID_undef ? known : OBJ_create(oid, name, name);
}

// Empty when the structure can't be encoded, which SignPe reports as an error.
std::vector<uint8_t> DerOf(PKCS7* p7) {
    const int size = i2d_PKCS7(p7, nullptr);
    if (size <= 0) return {};
    std::vector<uint8_t> der(static_cast<size_t>(size));
    unsigned char* cursor = der.data();
    i2d_PKCS7(p7, &cursor);
    return der;
}

}  // namespace

// Returns an empty string on success, otherwise the reason. The key, certificate and chain are
// replaced one after the other, and Sign only looks whether a key and a certificate are there, so
// the caller has to heed the result before signing.
std::string OpensslFlasherSigner::Load(const SigningFiles& files) {
    ERR_clear_error();
    {
        errno = 0;
        BioPtr keyFile(BIO_new_file(files.key.c_str(), "r"));
        if (!keyFile) return Unreadable(files.key);
        key_.reset(PEM_read_bio_PrivateKey(keyFile.get(), nullptr, NoPassphrase, nullptr));
        // Errors left by the read are dropped so that they aren't taken for the cause of a later
        // failure.
        ERR_clear_error();
        if (!key_) {
            return files.key + ": no private key in PEM form (a key protected by a passphrase " +
                   "is not taken)";
        }
    }
    errno = 0;
    // Opened only to see whether it can be: an empty list from ReadPemCertificates is reported as
    // a file without certificates, which would be the wrong message for a missing one.
    if (BioPtr probe(BIO_new_file(files.certificate.c_str(), "r")); !probe) {
        return Unreadable(files.certificate);
    }
    auto certificates = ReadPemCertificates(files.certificate);
    if (certificates.empty()) return files.certificate + ": no certificate in PEM form";
    // The first certificate in the file is the signer's. Others in it are not used; intermediates
    // come from the chain file.
    certificate_ = std::move(certificates.front());
    if (X509_check_private_key(certificate_.get(), key_.get()) != 1) {
        ERR_clear_error();
        return files.key + ": the key does not match the certificate " + files.certificate;
    }
    // Cleared even when no chain is given, so a second Load doesn't keep the first one's
    // certificates.
    chain_.clear();
    if (!files.chain.empty()) {
        errno = 0;
        if (BioPtr probe(BIO_new_file(files.chain.c_str(), "r")); !probe) {
            return Unreadable(files.chain);
        }
        chain_ = ReadPemCertificates(files.chain);
        if (chain_.empty()) return files.chain + ": no certificate in PEM form";
    }
    return {};
}

SignedOutput OpensslFlasherSigner::Sign(std::span<const uint8_t> file) const {
    if (!key_ || !certificate_) return {"no key loaded", false, {}, {}};
    // The kind is told by content, not by file name. SignPe dereferences its own layout untested
    // and relies on this check.
    if (ReadPeLayout(file)) return SignPe(file);
    if (IsElf(file)) return SignElf(file);
    return {"neither a Windows nor an ELF program", false, {}, {}};
}

SignedOutput OpensslFlasherSigner::SignPe(std::span<const uint8_t> file) const {
    SignedOutput output;
    std::vector<uint8_t> bytes(file.begin(), file.end());
    // The layout holds offsets, not pointers, so it stays good while the bytes are resized below.
    PeLayout layout = *ReadPeLayout(bytes);
    if (layout.HasCertificateTable()) {
        // Signed before: the old table goes. Only a table at the very end is cut off; anything
        // else would cut off part of the program.
        const uint64_t end = uint64_t{layout.certTableOffset} + layout.certTableSize;
        // The second test keeps the cut behind the directory entry; a smaller offset would drop
        // header fields that are written next.
        if (end != bytes.size() || layout.certTableOffset < layout.certDirectoryOffset + 8) {
            output.error = "its certificate table does not end the file; not signed";
            return output;
        }
        bytes.resize(layout.certTableOffset);
    }
    WriteLe32(bytes, layout.certDirectoryOffset, 0);
    WriteLe32(bytes, layout.certDirectoryOffset + 4, 0);
    // The table starts on an 8-byte boundary; the zero padding before it is part of the digest.
    bytes.resize((bytes.size() + 7) / 8 * 8, 0);

    const EVP_MD* md = EVP_sha256();
    // Taken after the padding and before the table is appended: bytes.size() is now the very
    // offset at which the table will start, which is where the digest has to end.
    const auto digest = PeImageDigest(bytes, layout, bytes.size(), md);
    const auto indirect = EncodeIndirectData(digest, md);
    // This is a view into `indirect`, which must stay unchanged until the digest below is made.
    // The result can be dereferenced because EncodeIndirectData returns one complete sequence.
    const auto signedContent = *DerContents(indirect);

    Pkcs7Ptr p7(PKCS7_new());
    PKCS7_set_type(p7.get(), NID_pkcs7_signed);
    // The signer info belongs to p7 and is freed with it.
    PKCS7_SIGNER_INFO* signer = PKCS7_add_signature(p7.get(), certificate_.get(), key_.get(), md);
    if (!signer) {
        output.error = TakeOpensslError("the key cannot sign");
        return output;
    }
    const int opusNid = NidOf(kSpcSpOpusInfoOid, "SpcSpOpusInfo");
    // All signed attributes have to be in place before PKCS7_SIGNER_INFO_sign, as the signature is
    // made over them. The attribute takes over the value it is given, so neither this object nor
    // the string below is freed here.
    PKCS7_add_signed_attribute(signer, NID_pkcs9_contentType, V_ASN1_OBJECT,
                               OBJ_txt2obj(kSpcIndirectDataOid, 1));
    // SpcSpOpusInfo without a program name or link: an empty SEQUENCE.
    ASN1_STRING* opus = ASN1_STRING_new();
    const unsigned char emptySequence[] = {0x30, 0x00};
    ASN1_STRING_set(opus, emptySequence, sizeof emptySequence);
    PKCS7_add_signed_attribute(signer, opusNid, V_ASN1_SEQUENCE, opus);
    // The signed message digest covers the SpcIndirectDataContent without its own tag and
    // length, as Authenticode defines it.
    unsigned char contentDigest[EVP_MAX_MD_SIZE];
    unsigned int contentDigestSize = 0;
    EVP_Digest(signedContent.data(), signedContent.size(), contentDigest, &contentDigestSize, md,
               nullptr);
    PKCS7_add1_attrib_digest(signer, contentDigest, static_cast<int>(contentDigestSize));
    // Signs the encoded attributes, not the content; the content is bound through the message
    // digest added above.
    if (PKCS7_SIGNER_INFO_sign(signer) != 1) {
        output.error = TakeOpensslError("the key cannot sign");
        return output;
    }
    // The signer's certificate and the chain travel with the signature, so that a verifier can
    // build the path to a trusted one.
    PKCS7_add_certificate(p7.get(), certificate_.get());
    for (const auto& certificate : chain_) PKCS7_add_certificate(p7.get(), certificate.get());

    // The content type is not one of PKCS#7's own, so the structure is filled in by hand.
    // PKCS7_set_content hands it to p7, which then frees it.
    PKCS7* content = PKCS7_new();
    content->type = OBJ_txt2obj(kSpcIndirectDataOid, 1);
    content->d.other = ASN1_TYPE_new();
    ASN1_STRING* sequence = ASN1_STRING_new();
    // Here the sequence goes in whole, tag and length included, because OpenSSL writes a value of
    // this type out as it stands.
    ASN1_STRING_set(sequence, indirect.data(), static_cast<int>(indirect.size()));
    ASN1_TYPE_set(content->d.other, V_ASN1_SEQUENCE, sequence);
    PKCS7_set_content(p7.get(), content);

    const auto der = DerOf(p7.get());
    if (der.empty()) {
        output.error = TakeOpensslError("the signature cannot be encoded");
        return output;
    }
    // Header and signature rounded up to 8 bytes: a signature of 1501 bytes needs 1509, so the
    // entry takes 1512 and ends in three zeros.
    const size_t entrySize = (kWinCertHeaderSize + der.size() + 7) / 8 * 8;
    const size_t tableOffset = bytes.size();
    bytes.resize(tableOffset + entrySize, 0);
    // The length written counts the padding. ReadCertificateTable accepts that, since it allows
    // zeros after the signature.
    WriteLe32(bytes, tableOffset, static_cast<uint32_t>(entrySize));
    bytes[tableOffset + 4] = kWinCertRevision2 & 0xFF;
    bytes[tableOffset + 5] = kWinCertRevision2 >> 8;
    bytes[tableOffset + 6] = kWinCertTypePkcsSignedData & 0xFF;
    bytes[tableOffset + 7] = kWinCertTypePkcsSignedData >> 8;
    std::copy(der.begin(), der.end(), bytes.begin() + static_cast<long>(tableOffset + 8));
    // Written only now because the table's place and size weren't known earlier. The digest leaves
    // this entry out, so filling it in doesn't break the signature.
    WriteLe32(bytes, layout.certDirectoryOffset, static_cast<uint32_t>(tableOffset));
    WriteLe32(bytes, layout.certDirectoryOffset + 4, static_cast<uint32_t>(entrySize));
    // Must be the last write, as the checksum covers the directory entry and the table too.
    WriteLe32(bytes, layout.checksumOffset, PeChecksum(bytes, layout.checksumOffset));

    output.bytes = std::move(bytes);
    output.signer = SubjectLine(certificate_.get());
    return output;
}

// The returned bytes are the signature alone and the program stays as it is, whereas SignPe
// returns the whole signed program. The detached flag tells the caller which of the two it got.
SignedOutput OpensslFlasherSigner::SignElf(std::span<const uint8_t> file) const {
    SignedOutput output;
    output.detached = true;
    // CMS_PARTIAL puts off the signing until CMS_final, which leaves room to add the signer and
    // the chain first. CMS_BINARY keeps line endings from being translated.
    constexpr unsigned kFlags = CMS_BINARY | CMS_DETACHED | CMS_PARTIAL;
    CmsPtr cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, kFlags));
    // Added separately from CMS_sign so that SHA-256 can be named as the digest.
    if (!cms || !CMS_add1_signer(cms.get(), certificate_.get(), key_.get(), EVP_sha256(), kFlags)) {
        output.error = TakeOpensslError("the key cannot sign");
        return output;
    }
    for (const auto& certificate : chain_) CMS_add1_cert(cms.get(), certificate.get());
    BioPtr content = MemoryBio(file);
    // The program's bytes are read and signed here, so nothing may be added to the signer after
    // this.
    if (CMS_final(cms.get(), content.get(), nullptr, CMS_BINARY | CMS_DETACHED) != 1) {
        output.error = TakeOpensslError("the signature cannot be made");
        return output;
    }
    const int size = i2d_CMS_ContentInfo(cms.get(), nullptr);
    if (size <= 0) {
        output.error = TakeOpensslError("the signature cannot be encoded");
        return output;
    }
    output.bytes.resize(static_cast<size_t>(size));
    unsigned char* cursor = output.bytes.data();
    i2d_CMS_ContentInfo(cms.get(), &cursor);
    output.signer = SubjectLine(certificate_.get());
    return output;
}

}  // namespace fwpak::integrity::openssl
