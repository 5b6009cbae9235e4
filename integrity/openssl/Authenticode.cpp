// Authenticode's own structures, read and written byte by byte (DER); the PKCS#7 around them is
// OpenSSL's.
#include "integrity/openssl/Authenticode.h"

#include <openssl/objects.h>

#include <algorithm>
#include <memory>

namespace fwpak::integrity::openssl {
namespace {

// Turns digests and certificate tables into DER and back. ReadDer takes one element off the front
// of some bytes and Der wraps contents in a tag and length; the larger structures are nested or
// walked with these two. When signing, PeImageDigest feeds EncodeIndirectData, and DerContents
// then gives the part that the message digest covers. When reading, ReadCertificateTable cuts the
// signature out of the file and DecodeIndirectData takes the digest out of its content. Spans
// handed back point into the caller's bytes, so those must outlive them.
constexpr uint8_t kTagSequence = 0x30;
constexpr uint8_t kTagOid = 0x06;
constexpr uint8_t kTagNull = 0x05;
constexpr uint8_t kTagOctetString = 0x04;

// One DER element: its tag, contents, and the whole element's size.
struct DerElement {
    uint8_t tag = 0;
    std::span<const uint8_t> contents;
    size_t size = 0;
};

// Reads the first element only and ignores what follows it. A caller steps to the next one by its
// size, or compares that size with what it has if nothing may follow.
std::optional<DerElement> ReadDer(std::span<const uint8_t> bytes) {
    if (bytes.size() < 2) return std::nullopt;
    DerElement element;
    element.tag = bytes[0];
    size_t length = bytes[1];
    size_t header = 2;
    // Long form: the low seven bits count the length bytes that follow, highest first. 82 01 0A
    // gives count 2, length 0x010A = 266 and a header of 4 bytes.
    if (length & 0x80) {
        const size_t count = length & 0x7F;
        // A count of 0 is the indefinite length, which DER does not allow. This test also keeps
        // the header within the bytes, so the subtraction below can't wrap.
        if (count == 0 || count > 4 || bytes.size() < 2 + count) return std::nullopt;
        length = 0;
        for (size_t i = 0; i < count; ++i) length = length << 8 | bytes[2 + i];
        header += count;
    }
    if (bytes.size() - header < length) return std::nullopt;
    element.contents = bytes.subspan(header, length);
    element.size = header + length;
    return element;
}

void AppendLength(std::vector<uint8_t>& out, size_t length) {
    if (length < 0x80) {
        out.push_back(static_cast<uint8_t>(length));
        return;
    }
    std::vector<uint8_t> bytes;
    // Each lower byte is taken first and pushed to the front, which leaves the highest byte first:
    // 300 = 0x012C is written as 82 01 2C.
    for (size_t rest = length; rest != 0; rest >>= 8) bytes.insert(bytes.begin(), rest & 0xFF);
    out.push_back(static_cast<uint8_t>(0x80 | bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> Der(uint8_t tag, std::span<const uint8_t> contents) {
    std::vector<uint8_t> out{tag};
    AppendLength(out, contents.size());
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

std::vector<uint8_t> Concat(std::initializer_list<std::span<const uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The whole element of an object identifier, tag and length included. Empty when OpenSSL can't
// parse the dotted text.
std::vector<uint8_t> OidDer(const char* dotted) {
    std::unique_ptr<ASN1_OBJECT, decltype(&ASN1_OBJECT_free)> object(OBJ_txt2obj(dotted, 1),
                                                                     ASN1_OBJECT_free);
    // Called with no buffer, i2d only returns the size. The second call writes and moves the
    // pointer it is given, hence the separate cursor.
    const int size = object ? i2d_ASN1_OBJECT(object.get(), nullptr) : 0;
    if (size <= 0) return {};
    std::vector<uint8_t> out(static_cast<size_t>(size));
    unsigned char* cursor = out.data();
    i2d_ASN1_OBJECT(object.get(), &cursor);
    return out;
}

// SpcPeImageData: no flags, and the file link every signer writes since the field lost its
// meaning: the BMPString "<<<Obsolete>>>".
std::vector<uint8_t> PeImageData() {
    std::vector<uint8_t> obsolete;
    for (const char c : std::string_view("<<<Obsolete>>>")) {
        obsolete.push_back(0);
        obsolete.push_back(static_cast<uint8_t>(c));
    }
    const std::vector<uint8_t> flags{0x03, 0x01, 0x00};  // BIT STRING, no bits
    const auto unicode = Der(0x80, obsolete);            // SpcString.unicode [0] IMPLICIT
    const auto fileLink = Der(0xA2, unicode);            // SpcLink.file [2] EXPLICIT
    const auto file = Der(0xA0, fileLink);               // SpcPeImageData.file [0] EXPLICIT
    return Der(kTagSequence, Concat({flags, file}));
}

}  // namespace

// Hashes the stretches between the skipped fields. `end` must lie behind the directory entry and
// inside the file, or the last length would wrap or run past the bytes.
std::vector<uint8_t> PeImageDigest(std::span<const uint8_t> file, const PeLayout& layout,
                                   size_t end, const EVP_MD* md) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    EVP_DigestInit_ex(context.get(), md, nullptr);
    // The fields must stand in rising order, as each stretch starts where the last field ended.
    // With a 32-bit optional header at 152 the fields lie at 216 and 280, so bytes 0 to 215, 220
    // to 279 and 288 up to `end` are hashed.
    const size_t skips[][2] = {{layout.checksumOffset, 4}, {layout.certDirectoryOffset, 8}};
    size_t position = 0;
    for (const auto& [offset, size] : skips) {
        EVP_DigestUpdate(context.get(), file.data() + position, offset - position);
        position = offset + size;
    }
    EVP_DigestUpdate(context.get(), file.data() + position, end - position);
    std::vector<uint8_t> digest(static_cast<size_t>(EVP_MD_get_size(md)));
    EVP_DigestFinal_ex(context.get(), digest.data(), nullptr);
    return digest;
}

CertificateTableEntry ReadCertificateTable(std::span<const uint8_t> file, const PeLayout& layout) {
    const uint64_t offset = layout.certTableOffset;
    const uint64_t size = layout.certTableSize;
    // The table may not overlap the headers up to its own directory entry. An offset of 0 fails
    // here as well, so a file without a table gets a fault and not an empty result;
    // HasCertificateTable tells the two apart. The offset is compared before it is subtracted.
    if (offset < layout.certDirectoryOffset + 8 || offset > file.size() ||
        size > file.size() - offset) {
        return {{}, "the certificate table lies outside the file"};
    }
    // The image digest stops where the table starts, so bytes behind the table would belong to the
    // file without being covered.
    if (offset + size != file.size()) {
        return {{}, "data after the certificate table"};
    }
    // The header fields read next need these 8 bytes.
    if (size < kWinCertHeaderSize) return {{}, "the certificate table is malformed"};
    const uint32_t length = ReadLe32(file, offset);
    const uint16_t revision = static_cast<uint16_t>(file[offset + 4] | file[offset + 5] << 8);
    const uint16_t type = static_cast<uint16_t>(file[offset + 6] | file[offset + 7] << 8);
    // One entry, padded to 8 bytes; a second entry would follow the first's padding.
    const uint64_t padded = (static_cast<uint64_t>(length) + 7) / 8 * 8;
    if (length < kWinCertHeaderSize || length > size) {
        return {{}, "the certificate table is malformed"};
    }
    // A length of 1301 rounds up to 1304, and the table must be just that big.
    if (padded != size) {
        return {{}, "the certificate table holds more than one entry"};
    }
    if (revision != kWinCertRevision2 || type != kWinCertTypePkcsSignedData) {
        return {{}, "the certificate table's entry is not a PKCS#7 signature"};
    }
    const auto entry = file.subspan(offset + kWinCertHeaderSize, length - kWinCertHeaderSize);
    const auto element = ReadDer(entry);
    if (!element || element->tag != kTagSequence) {
        return {{}, "the certificate table's entry is not a PKCS#7 signature"};
    }
    // Whatever follows the signature inside the entry can only be zero padding.
    const auto rest = file.subspan(offset + kWinCertHeaderSize + element->size);
    if (std::any_of(rest.begin(), rest.end(), [](uint8_t b) { return b != 0; })) {
        return {{}, "data after the signature in the certificate table"};
    }
    // Cut to the element's own size, because the entry's length may count the padding, as it does
    // in the tables SignPe writes.
    return {entry.first(element->size), ""};
}

// Nests two sequences in an outer one: the image type with its data, then the algorithm with the
// digest. DecodeIndirectData walks the same shape, so a change here needs one there.
std::vector<uint8_t> EncodeIndirectData(std::span<const uint8_t> digest, const EVP_MD* md) {
    const auto imageOid = OidDer(kSpcPeImageDataOid);
    // The temporary vectors live until the full expression ends, so the spans that Concat reads
    // are still good.
    const auto data = Der(kTagSequence, Concat({imageOid, PeImageData()}));
    const ASN1_OBJECT* mdObject = OBJ_nid2obj(EVP_MD_get_type(md));
    std::vector<uint8_t> algorithmOid(static_cast<size_t>(i2d_ASN1_OBJECT(mdObject, nullptr)));
    unsigned char* cursor = algorithmOid.data();
    i2d_ASN1_OBJECT(mdObject, &cursor);
    const std::vector<uint8_t> null{kTagNull, 0x00};
    const auto algorithm = Der(kTagSequence, Concat({algorithmOid, null}));
    const auto digestInfo = Der(kTagSequence, Concat({algorithm, Der(kTagOctetString, digest)}));
    return Der(kTagSequence, Concat({data, digestInfo}));
}

// Two kinds of refusal: nullopt when the structure is wrong, and a result with a null md when it
// is well formed but names an algorithm outside the accepted ones. Callers must test md before
// they use it.
std::optional<IndirectData> DecodeIndirectData(std::span<const uint8_t> der) {
    const auto outer = ReadDer(der);
    if (!outer || outer->tag != kTagSequence) return std::nullopt;
    const auto data = ReadDer(outer->contents);
    if (!data || data->tag != kTagSequence) return std::nullopt;
    const auto type = ReadDer(data->contents);
    const auto imageOid = OidDer(kSpcPeImageDataOid);
    // Compares whole elements, tag and length included, since that is the form OidDer returns.
    if (!type || type->tag != kTagOid ||
        !std::ranges::equal(data->contents.first(type->size), imageOid)) {
        return std::nullopt;
    }
    // The digest part starts right behind the first element, so that element's full size is
    // skipped, not just its contents.
    const auto digestInfo = ReadDer(outer->contents.subspan(data->size));
    if (!digestInfo || digestInfo->tag != kTagSequence) return std::nullopt;
    const auto algorithm = ReadDer(digestInfo->contents);
    if (!algorithm || algorithm->tag != kTagSequence) return std::nullopt;
    const auto digest = ReadDer(digestInfo->contents.subspan(algorithm->size));
    if (!digest || digest->tag != kTagOctetString) return std::nullopt;
    const auto algorithmOid = ReadDer(algorithm->contents);
    if (!algorithmOid || algorithmOid->tag != kTagOid) return std::nullopt;

    IndirectData result;
    result.digest.assign(digest->contents.begin(), digest->contents.end());
    // d2i wants the element from its tag on. The identifier is the first thing in the algorithm
    // sequence, so the sequence's contents start with it.
    const unsigned char* cursor = algorithm->contents.data();
    std::unique_ptr<ASN1_OBJECT, decltype(&ASN1_OBJECT_free)> object(
        d2i_ASN1_OBJECT(nullptr, &cursor, static_cast<long>(algorithmOid->size)), ASN1_OBJECT_free);
    // SHA-1 and MD5 digests no longer prove a file's content: only the SHA-2 family counts.
    const int nid = object ? OBJ_obj2nid(object.get()) : NID_undef;
    if (nid == NID_sha256 || nid == NID_sha384 || nid == NID_sha512) {
        result.md = EVP_get_digestbynid(nid);
    }
    return result;
}

// For 30 03 01 01 FF this gives 01 01 FF.
std::optional<std::span<const uint8_t>> DerContents(std::span<const uint8_t> element) {
    const auto der = ReadDer(element);
    if (!der) return std::nullopt;
    return der->contents;
}

}  // namespace fwpak::integrity::openssl
