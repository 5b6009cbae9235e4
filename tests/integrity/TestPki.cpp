// The test certificates, made through OpenSSL's API.
#include "integrity/TestPki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace fwpak::test {
namespace {

// Plain owning pointers with no destructor: copies share the same key and certificate. The TestPki
// constructor frees them once, through the map, after the last certificate is made.
struct Issued {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
};

// The signer is passed as issuer and the new certificate as subject. X509_add_ext stores its own
// copy, so the extension is freed here; -1 appends it after those already added.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) throw std::runtime_error(std::string("extension ") + value);
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

struct Profile {
    const char* subject;
    const char* issuer;  // nullptr: self-signed
    bool authority;
    const char* extendedUsage;  // nullptr: none
    long validFromDays;
    long validToDays;
};

// The issuer must already be in the map, otherwise at() throws. With no issuer the certificate
// signs itself, using its own key and name.
Issued Make(const Profile& profile, const std::map<std::string, Issued>& made) {
    Issued issued;
    issued.key = EVP_EC_gen("P-256");  // quick to make, unlike RSA keys
    issued.cert = X509_new();
    X509* cert = issued.cert;
    // X.509 versions count from zero, so 2 means version 3, the one that allows the extensions
    // added below.
    X509_set_version(cert, 2);
    // Static, so the number keeps rising across calls and no two certificates of one issuer share
    // a serial.
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    // Offsets are seconds from now: -1 day gives -86400, so a certificate is already valid when
    // made. The expired profile runs from -30 to -1 days and so ended a day ago.
    X509_gmtime_adj(X509_getm_notBefore(cert), profile.validFromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(cert), profile.validToDays * 86400);
    X509_set_pubkey(cert, issued.key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(profile.subject), -1, -1, 0);
    const Issued signer = profile.issuer ? made.at(profile.issuer) : issued;
    // For a self-signed certificate this reads back the subject set just above, so the subject has
    // to come first.
    X509_set_issuer_name(cert, X509_get_subject_name(signer.cert));
    if (profile.authority) {
        AddExtension(cert, signer.cert, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert, signer.cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert, signer.cert, NID_basic_constraints, "CA:FALSE");
        AddExtension(cert, signer.cert, NID_key_usage, "critical,digitalSignature");
    }
    if (profile.extendedUsage) {
        AddExtension(cert, signer.cert, NID_ext_key_usage, profile.extendedUsage);
    }
    // "hash" derives the identifier from the certificate's public key, so the key must be set
    // before this.
    AddExtension(cert, signer.cert, NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers every field and extension set above.
    X509_sign(cert, signer.key, EVP_sha256());
    return issued;
}

void WritePem(const std::filesystem::path& path, const Issued& issued, bool key) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) throw std::runtime_error("cannot write " + path.string());
    if (key) {
        PEM_write_PrivateKey(file, issued.key, nullptr, nullptr, 0, nullptr, nullptr);
    } else {
        PEM_write_X509(file, issued.cert);
    }
    std::fclose(file);
}

}  // namespace

TestPki::TestPki() {
    // A writable array, because mkdtemp replaces the X's in place with the name it picked.
    char pattern[] = "/tmp/fwpak-pki-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no scratch directory");
    directory_ = pattern;
    // Issuers must stand before the certificates they sign: root before issuing, and issuing
    // before branch.
    const std::pair<const char*, Profile> profiles[] = {
        {"root", {"Test Root", nullptr, true, nullptr, -1, 3650}},
        {"other", {"Other Root", nullptr, true, nullptr, -1, 3650}},
        {"maker", {"Test Maker", "root", false, "codeSigning", -1, 3650}},
        {"issuing", {"Test Issuing", "root", true, nullptr, -1, 3650}},
        {"branch", {"Test Branch", "issuing", false, "codeSigning", -1, 3650}},
        {"stranger", {"Stranger", nullptr, false, "codeSigning", -1, 3650}},
        {"foreign", {"Foreign Maker", "other", false, "codeSigning", -1, 3650}},
        {"expired", {"Expired Maker", "root", false, "codeSigning", -30, -1}},
        {"webserver", {"Web Server", "root", false, "serverAuth", -1, 3650}},
    };
    std::map<std::string, Issued> made;
    for (const auto& [name, profile] : profiles) {
        made[name] = Make(profile, made);
        WritePem(Key(name), made[name], true);
        WritePem(Cert(name), made[name], false);
    }
    // Freed only now, since a later profile may need any earlier key to sign with.
    for (auto& [name, issued] : made) {
        EVP_PKEY_free(issued.key);
        X509_free(issued.cert);
    }
}

const TestPki& TestPki::Get() {
    static const TestPki* pki = [] {
        auto* made = new TestPki();
        // The scratch directory goes when the test program ends.
        static const std::filesystem::path directory = made->Directory();
        // atexit takes a plain function, so the lambda captures nothing and reads the static path.
        // That path is constructed before the registration, so it is destroyed only after the
        // handler has run.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(directory, ignored);
        });
        return made;
    }();
    return *pki;
}

}  // namespace fwpak::test
