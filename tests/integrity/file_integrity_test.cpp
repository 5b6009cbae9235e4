// The PE checksum summed piece by piece against the whole file's, and the verdict on a file:
// checksum valid, invalid or absent, and the signature as the verifier finds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "integrity/FileIntegrity.h"
#include "integrity/NativeVerifier.h"
#include "integrity/PeChecksumSum.h"
#include "integrity/PeLayout.h"
#include "support/SyntheticPe.h"

namespace fwpak::integrity {
namespace {

std::vector<uint8_t> Body(std::size_t size) {
    std::vector<uint8_t> body(size);
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<uint8_t>(i * 37 + (i >> 8));
    return body;
}

// A PE file with its checksum field written, and how many bytes past a round length it ends.
std::vector<uint8_t> SealedPe(std::size_t oddTail = 0) {
    auto file = test::SyntheticPe(Body(3000));
    file.resize(file.size() + oddTail, 0xA5);
    WriteLe32(file, test::kSyntheticPeChecksumOffset,
              PeChecksum(file, test::kSyntheticPeChecksumOffset));
    return file;
}

TEST(PeChecksumSum, PiecesInAnyOrderGiveTheWholeFilesChecksum) {
    struct Split {
        const char* name;
        std::vector<std::size_t> cuts;  // where the file is cut into pieces
        bool reversed;                  // pieces added back to front
    };
    const Split splits[] = {
        {"whole", {}, false},
        {"odd cuts", {1, 7, 0x99, 0x9B, 2001}, false},
        {"odd cuts, back to front", {3, 0x98, 0x9A, 1999, 3001}, true},
        {"a cut inside the checksum field", {0x58 + 65, 0x58 + 67}, true},
    };
    for (const std::size_t tail : {std::size_t{0}, std::size_t{1}}) {
        const auto file = SealedPe(tail);
        const uint32_t whole = PeChecksum(file, test::kSyntheticPeChecksumOffset);
        for (const Split& split : splits) {
            std::vector<std::size_t> edges{0};
            edges.insert(edges.end(), split.cuts.begin(), split.cuts.end());
            edges.push_back(file.size());
            PeChecksumSum sum(test::kSyntheticPeChecksumOffset);
            std::vector<std::pair<std::size_t, std::size_t>> pieces;
            for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
                pieces.emplace_back(edges[i], edges[i + 1]);
            }
            if (split.reversed) std::reverse(pieces.begin(), pieces.end());
            for (const auto& [from, to] : pieces) {
                sum.Add(from, std::span(file).subspan(from, to - from));
            }
            EXPECT_EQ(sum.Checksum(file.size()), whole) << split.name << ", tail " << tail;
        }
    }
}

TEST(PeChecksumSum, SkippedBytesCountAsZero) {
    auto file = SealedPe();
    std::fill_n(file.begin() + test::kSyntheticPeCertEntryOffset, 8, 0xFF);
    PeChecksumSum sum(test::kSyntheticPeChecksumOffset);
    sum.Skip(test::kSyntheticPeCertEntryOffset, 8);
    sum.Add(0, file);
    std::fill_n(file.begin() + test::kSyntheticPeCertEntryOffset, 8, 0);
    EXPECT_EQ(sum.Checksum(file.size()), PeChecksum(file, test::kSyntheticPeChecksumOffset));
}

TEST(FileIntegrity, ChecksumIsValidInvalidOrAbsent) {
    const auto sealed = SealedPe(1);
    auto flipped = sealed;
    flipped[test::kSyntheticPeBodyOffset + 100] ^= 0x01;
    auto cleared = sealed;
    WriteLe32(cleared, test::kSyntheticPeChecksumOffset, 0);
    auto truncated = sealed;
    truncated.pop_back();
    const std::vector<uint8_t> elf = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0};
    struct Case {
        const char* name;
        const std::vector<uint8_t>& file;
        ChecksumState expected;
    };
    const Case cases[] = {
        {"sealed", sealed, ChecksumState::Valid},
        {"a byte flipped", flipped, ChecksumState::Invalid},
        {"the last byte cut", truncated, ChecksumState::Invalid},
        {"field cleared", cleared, ChecksumState::Absent},
        {"an ELF file", elf, ChecksumState::Absent},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckChecksum(c.file), c.expected) << c.name;
    }
}

// Whatever verifier this build has (OpenSSL, the system's, or none), an unsigned program is
// unsigned and a certificate table it cannot verify makes the file damaged.
TEST(FileIntegrity, TheNativeVerifierNeverPassesASignatureItCannotVerify) {
    const auto verifier = MakeNativeSignatureVerifier({});
    auto sealed = SealedPe();

    const FileIntegrity plain = CheckFileIntegrity(sealed, std::nullopt, *verifier);
    EXPECT_EQ(plain.signature.state, SignatureState::Unsigned);
    EXPECT_FALSE(plain.Damaged());

    WriteLe32(sealed, test::kSyntheticPeCertEntryOffset, static_cast<uint32_t>(sealed.size()));
    WriteLe32(sealed, test::kSyntheticPeCertEntryOffset + 4, 8);
    sealed.resize(sealed.size() + 8, 0);
    const FileIntegrity forged = CheckFileIntegrity(sealed, std::nullopt, *verifier);
    EXPECT_EQ(forged.signature.state, SignatureState::Invalid);
    EXPECT_TRUE(forged.Damaged());
}

}  // namespace
}  // namespace fwpak::integrity
