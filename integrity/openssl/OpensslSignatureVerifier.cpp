// Checking a flasher's signature through OpenSSL, in the order that makes each answer hold:
// the container's form, the file's digest against the one signed, the signature itself, and
// only then whether the signer is trusted.
#include "integrity/openssl/OpensslSignatureVerifier.h"

#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include <algorithm>

#include "integrity/PeLayout.h"
#include "integrity/openssl/Authenticode.h"

namespace fwpak::integrity::openssl {
namespace {

// The refusals for a faulty signature end here, with the error queue emptied. A caller that wants
// OpenSSL's own words must fetch them while building `reason`, as the argument is evaluated before
// this body clears the queue.
SignatureVerdict Invalid(std::string reason, std::string signer = {}) {
    ERR_clear_error();
    return {SignatureState::Invalid, std::move(signer), std::move(reason)};
}

// Only the SHA-2 family proves a file's content today.
bool StrongDigest(const X509_ALGOR* algorithm) {
    const ASN1_OBJECT* object = nullptr;
    X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
    // An algorithm OpenSSL does not know maps to NID_undef and so counts as weak.
    const int nid = OBJ_obj2nid(object);
    return nid == NID_sha256 || nid == NID_sha384 || nid == NID_sha512;
}

// The last argument of OBJ_obj2txt asks for the dotted number even where OpenSSL has a name for
// the object, so the result can be compared with an OID constant whatever names are registered.
std::string OidText(const ASN1_OBJECT* object) {
    char text[128] = {};
    OBJ_obj2txt(text, sizeof text, object, 1);
    return text;
}

// Several codes share one text because they differ only in where the search for a trusted issuer
// stopped. Expiry and a start date still to come are told apart, since they call for another
// remedy.
std::string UntrustedReason(int error) {
    switch (error) {
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return "the signer's certificate has expired";
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return "the signer's certificate is not valid yet";
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_CERT_UNTRUSTED:
            return "the signer is not trusted (its certificate does not chain to a trusted "
                   "certificate)";
        default:
            return std::string("the signer's certificate does not verify: ") +
                   X509_verify_cert_error_string(error);
    }
}

}  // namespace

OpensslSignatureVerifier::OpensslSignatureVerifier(std::vector<std::string> trustedPemFiles)
    : trustedPemFiles_(std::move(trustedPemFiles)) {}

SignatureVerdict OpensslSignatureVerifier::Verify(
    std::span<const uint8_t> file, std::optional<std::span<const uint8_t>> detached) const {
    // Errors left on this thread by earlier OpenSSL calls would otherwise be quoted as the reason
    // for this verdict.
    ERR_clear_error();
    // The file's form decides, not the presence of `detached`: for a Windows program a detached
    // signature is ignored, and the answer comes from its certificate table alone.
    if (ReadPeLayout(file)) return VerifyPe(file);
    if (detached) return VerifyDetached(file, *detached);
    return {SignatureState::Unsigned, {}, {}};
}

SignatureVerdict OpensslSignatureVerifier::VerifyPe(std::span<const uint8_t> file) const {
    // Dereferenced without a test: Verify calls this only after ReadPeLayout has succeeded on the
    // same bytes.
    const PeLayout layout = *ReadPeLayout(file);
    if (!layout.HasCertificateTable()) return {SignatureState::Unsigned, {}, {}};
    const CertificateTableEntry entry = ReadCertificateTable(file, layout);
    if (!entry.fault.empty()) return Invalid(entry.fault);

    const unsigned char* cursor = entry.signedData.data();
    Pkcs7Ptr p7(d2i_PKCS7(nullptr, &cursor, static_cast<long>(entry.signedData.size())));
    // The order matters: `d` is a union, and its `sign` member means something only once the type
    // is known to be signed data.
    if (!p7 || !PKCS7_type_is_signed(p7.get()) || p7->d.sign->contents == nullptr) {
        return Invalid("the certificate table holds no PKCS#7 signature");
    }
    PKCS7* content = p7->d.sign->contents;
    // OpenSSL keeps content of a type it does not know as a generic ASN.1 value in `d.other`. Its
    // type must be seen to be a SEQUENCE before `value.sequence` is read.
    if (OidText(content->type) != kSpcIndirectDataOid || content->d.other == nullptr ||
        content->d.other->type != V_ASN1_SEQUENCE) {
        return Invalid("the signature does not sign a program's digest");
    }
    const ASN1_STRING* sequence = content->d.other->value.sequence;
    const std::span<const uint8_t> indirect(ASN1_STRING_get0_data(sequence),
                                            static_cast<size_t>(ASN1_STRING_length(sequence)));
    const auto named = DecodeIndirectData(indirect);
    if (!named) return Invalid("the signature does not sign a program's digest");
    // A null `md` marks content that was decoded but names a digest that is not accepted. It must
    // be caught before PeImageDigest is asked to compute with it.
    if (named->md == nullptr) return Invalid("the program's digest is not SHA-256 or stronger");
    // This ties the file to the signed content and says nothing yet about who signed it. Without
    // it, a genuine signature moved over from another program would pass PKCS7_verify below, which
    // sees only the content and never the program's bytes.
    if (PeImageDigest(file, layout, layout.certTableOffset, named->md) != named->digest) {
        return Invalid("the program's digest does not match its signature (the file was changed)");
    }

    STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(p7.get());
    // With exactly one signer, the digest checked at index 0 and the certificate judged at the end
    // belong to the same signer. A second one would go unjudged. An absent list counts as -1 and
    // is refused as well.
    if (sk_PKCS7_SIGNER_INFO_num(signers) != 1) {
        return Invalid("the signature has not exactly one signer");
    }
    // This is the digest the signer used over the signed content, chosen apart from the program's
    // digest above. A SHA-256 program digest under a SHA-1 signer passes the earlier check and is
    // refused here.
    if (!StrongDigest(sk_PKCS7_SIGNER_INFO_value(signers, 0)->digest_alg)) {
        return Invalid("the signature's digest is not SHA-256 or stronger");
    }
    // The signed message digest covers the SpcIndirectDataContent without its tag and length.
    const auto signedContent = DerContents(indirect);
    if (!signedContent) return Invalid("the signature does not sign a program's digest");
    BioPtr data = MemoryBio(*signedContent);
    // PKCS7_NOVERIFY leaves out only the certificate chain; the signature itself is still checked.
    // The chain is JudgeSigner's task, so a sound signature by an unknown signer comes out as
    // Untrusted and not as Invalid.
    if (PKCS7_verify(p7.get(), nullptr, nullptr, data.get(), nullptr,
                     PKCS7_NOVERIFY | PKCS7_BINARY) != 1) {
        return Invalid("the signature does not verify: " +
                       TakeOpensslError("its signer's certificate is missing"));
    }
    STACK_OF(X509)* signerCertificates = PKCS7_get0_signers(p7.get(), nullptr, 0);
    X509* signer = sk_X509_value(signerCertificates, 0);
    SignatureVerdict verdict = JudgeSigner(signer, p7->d.sign->cert);
    // Only the list is freed: the certificates in it still belong to `p7`, which lives until the
    // return.
    sk_X509_free(signerCertificates);
    return verdict;
}

SignatureVerdict OpensslSignatureVerifier::VerifyDetached(
    std::span<const uint8_t> file, std::span<const uint8_t> signature) const {
    const unsigned char* cursor = signature.data();
    CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &cursor, static_cast<long>(signature.size())));
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
        return Invalid("the detached signature is not a CMS signature");
    }
    // Content carried inside could be what the signature covers in place of this file, so `file`
    // has to be the only data there is to check.
    if (CMS_is_detached(cms.get()) != 1) {
        return Invalid("the signature beside the program carries content of its own");
    }
    STACK_OF(CMS_SignerInfo)* signerInfos = CMS_get0_SignerInfos(cms.get());
    if (sk_CMS_SignerInfo_num(signerInfos) != 1) {
        return Invalid("the signature has not exactly one signer");
    }
    X509_ALGOR* digestAlgorithm = nullptr;
    CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(signerInfos, 0), nullptr, nullptr,
                             &digestAlgorithm, nullptr);
    if (!StrongDigest(digestAlgorithm)) {
        return Invalid("the signature's digest is not SHA-256 or stronger");
    }
    BioPtr data = MemoryBio(file);
    // CMS_verify hashes the file itself, so a changed file and a foreign signature both fail in
    // this one call. That is why the reason names both. As for Windows programs, the chain is left
    // to JudgeSigner.
    if (CMS_verify(cms.get(), nullptr, nullptr, data.get(), nullptr,
                   CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) != 1) {
        return Invalid(
            "the signature does not verify (the file was changed, or it is another "
            "file's signature): " +
            TakeOpensslError("no signer"));
    }
    // The signers are known only after CMS_verify has succeeded and matched them to certificates,
    // so this cannot move up.
    STACK_OF(X509)* signerCertificates = CMS_get0_signers(cms.get());
    STACK_OF(X509)* carried = CMS_get1_certs(cms.get());
    SignatureVerdict verdict = JudgeSigner(sk_X509_value(signerCertificates, 0), carried);
    sk_X509_free(signerCertificates);
    // CMS_get1_certs took a reference on each certificate, so these are released with the list,
    // unlike the signers above, which `cms` still owns.
    sk_X509_pop_free(carried, X509_free);
    return verdict;
}

SignatureVerdict OpensslSignatureVerifier::JudgeSigner(X509* signer,
                                                       STACK_OF(X509) * carried) const {
    if (signer == nullptr) return Invalid("the signature names no signer certificate");
    // The verdict starts as Untrusted and turns Valid only on the last step, so an early return
    // below needs to set nothing but its reason.
    SignatureVerdict verdict{SignatureState::Untrusted, SubjectLine(signer), {}};
    StorePtr store(X509_STORE_new());
    int trusted = 0;
    for (const auto& path : trustedPemFiles_) {
        for (auto& certificate : ReadPemCertificates(path)) {
            // The store takes its own reference, so the loop may free its certificate. A file that
            // is missing or holds no certificate adds nothing to the count and does not stop the
            // others.
            if (X509_STORE_add_cert(store.get(), certificate.get()) == 1) ++trusted;
        }
    }
    ERR_clear_error();
    StoreContextPtr context(X509_STORE_CTX_new());
    if (trusted == 0) {
        verdict.reason = "the signer is not trusted (no trusted certificates)";
        return verdict;
    }
    // The certificates carried in the signature only help to build the path; trust comes from the
    // store alone. With the default flags the path has to end at a self-signed certificate in the
    // store, so listing just an intermediate one is not enough.
    X509_STORE_CTX_init(context.get(), store.get(), signer, carried);
    if (X509_verify_cert(context.get()) != 1) {
        verdict.reason = UntrustedReason(X509_STORE_CTX_get_error(context.get()));
        ERR_clear_error();
        return verdict;
    }
    // Code signing must be named among the certificate's uses: a certificate for a web server
    // or for mail does not vouch for a program.
    const uint32_t extendedUsage = X509_get_extended_key_usage(signer);
    const uint32_t keyUsage = X509_get_key_usage(signer);
    // Without the extension, X509_get_extended_key_usage returns all bits set (0xFFFFFFFF), and
    // the XKU_CODE_SIGN test alone would pass. The flag test makes the extension itself a
    // requirement.
    if (!(X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) || !(extendedUsage & XKU_CODE_SIGN)) {
        verdict.reason = "the signer's certificate is not for code signing";
        return verdict;
    }
    // Here a missing extension is accepted: key usage then also reads as all bits set. Only a
    // certificate that lists its key usages and leaves out digital signature is refused.
    if (!(keyUsage & KU_DIGITAL_SIGNATURE)) {
        verdict.reason = "the signer's certificate's key may not sign";
        return verdict;
    }
    verdict.state = SignatureState::Valid;
    return verdict;
}

}  // namespace fwpak::integrity::openssl
