// The pieces of a Windows program's Authenticode signature that are not plain PKCS#7: which
// bytes the file's digest covers, the certificate table that carries the signature, and the
// SpcIndirectDataContent that names the digest.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "integrity/PeLayout.h"

namespace fwpak::integrity::openssl {

// WIN_CERTIFICATE: revision 2.0, a PKCS#7 SignedData.
constexpr uint16_t kWinCertRevision2 = 0x0200;
constexpr uint16_t kWinCertTypePkcsSignedData = 0x0002;
constexpr size_t kWinCertHeaderSize = 8;

// The digest of the program's first `end` bytes without the checksum field and the certificate
// table's directory entry (what the signature covers; the table itself starts at `end`).
std::vector<uint8_t> PeImageDigest(std::span<const uint8_t> file, const PeLayout& layout,
                                   size_t end, const EVP_MD* md);

// The signature in a program's certificate table, or why the table is not one valid entry: it
// must lie at the very end of the file, hold exactly one WIN_CERTIFICATE of revision 2.0 and
// type PKCS_SIGNED_DATA, and nothing but that entry's alignment padding.
struct CertificateTableEntry {
    std::span<const uint8_t> signedData;  // the DER PKCS#7 SignedData
    std::string fault;                    // empty when the table is sound
};
CertificateTableEntry ReadCertificateTable(std::span<const uint8_t> file, const PeLayout& layout);

// The DER SpcIndirectDataContent of a program's digest: SpcPeImageData, then the DigestInfo.
std::vector<uint8_t> EncodeIndirectData(std::span<const uint8_t> digest, const EVP_MD* md);

// The digest an SpcIndirectDataContent names, or nullopt when it is not one of a PE image.
struct IndirectData {
    const EVP_MD* md = nullptr;  // null: a digest algorithm this verifier does not take
    std::vector<uint8_t> digest;
};
std::optional<IndirectData> DecodeIndirectData(std::span<const uint8_t> der);

// The contents of a DER element (its tag and length left out): what the signed message digest
// of an Authenticode signature is computed over. nullopt when the bytes are no DER element.
std::optional<std::span<const uint8_t>> DerContents(std::span<const uint8_t> element);

// The object identifiers Authenticode adds.
inline constexpr const char* kSpcIndirectDataOid = "1.3.6.1.4.1.311.2.1.4";
inline constexpr const char* kSpcSpOpusInfoOid = "1.3.6.1.4.1.311.2.1.12";
inline constexpr const char* kSpcPeImageDataOid = "1.3.6.1.4.1.311.2.1.15";

}  // namespace fwpak::integrity::openssl
