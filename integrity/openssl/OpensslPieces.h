// What the OpenSSL signer and verifier share: owning handles, PEM files read, and the texts
// they show of a certificate and of OpenSSL's last error.
#pragma once

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace fwpak::integrity::openssl {

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Pkcs7Ptr = std::unique_ptr<PKCS7, Deleter<PKCS7, PKCS7_free>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreContextPtr =
    std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;

// A stack of certificates owning them.
struct CertificateStack {
    STACK_OF(X509) * stack = sk_X509_new_null();
    CertificateStack() = default;
    CertificateStack(const CertificateStack&) = delete;
    CertificateStack& operator=(const CertificateStack&) = delete;
    ~CertificateStack() { sk_X509_pop_free(stack, X509_free); }
};

// A read-only memory BIO over bytes that outlive it.
BioPtr MemoryBio(std::span<const uint8_t> bytes);

// Every certificate of a PEM file, in order; empty when the file holds none or cannot be read.
std::vector<X509Ptr> ReadPemCertificates(const std::string& path);

// The subject of a certificate in one line ("CN = Test Maker, O = Maker").
std::string SubjectLine(const X509* certificate);

// OpenSSL's last error in words, the error queue emptied; `fallback` when the queue is empty.
std::string TakeOpensslError(const std::string& fallback);

}  // namespace fwpak::integrity::openssl
