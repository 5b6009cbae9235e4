// The OpenSSL verifier on Authenticode signatures and detached signatures: what it accepts,
// what it refuses and why, against files signed here and by the independent peers
// (osslsigncode, the openssl command).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "integrity/NativeSigner.h"
#include "integrity/NativeVerifier.h"
#include "integrity/PeLayout.h"
#include "integrity/SyntheticPe.h"
#include "integrity/TestPki.h"
#include "support/ScratchDirectory.h"

namespace fwpak::integrity {
namespace {

using test::TestPki;

// The exit code starts at -1 and stays so when the pipe can't be opened or the command dies by a
// signal, so a test that expects 0 fails in both cases.
struct ToolRun {
    int exitCode = -1;
    std::string output;
};

// A command run through the shell, its standard output and error together.
ToolRun RunTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    // Reading goes on until fread gives 0, and only then is the pipe closed. A command with much
    // to say would otherwise block on a full pipe or be killed writing to a closed one.
    while (size_t read = fread(buffer.data(), 1, buffer.size(), pipe)) {
        run.output.append(buffer.data(), read);
    }
    const int status = pclose(pipe);
    // The status from pclose packs more than the exit code, and WEXITSTATUS has a meaning only for
    // a normal exit. A tool that is not installed shows up as 127, the shell's own exit code.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Single quotes keep spaces and dollar signs in a path away from the shell. The path itself must
// hold no single quote, which would end the quoting early.
std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// Signs with the test key and certificate of one name; an empty chain means that no further
// certificate is loaded. A failed load is recorded as a test failure but doesn't stop here, so
// callers look at the error of the returned output before they use its bytes.
SignedOutput SignWith(const std::string& name, std::span<const uint8_t> file,
                      const std::string& chain = "") {
    const TestPki& pki = TestPki::Get();
    auto signer = MakeNativeFlasherSigner();
    const std::string error = signer->Load({pki.Key(name).string(), pki.Cert(name).string(),
                                            chain.empty() ? "" : pki.Cert(chain).string()});
    EXPECT_EQ(error, "");
    return signer->Sign(file);
}

// Only the root certificate is handed over as trusted, so everything a verdict accepts must lead
// back to it. Without a second argument the verifier gets an empty optional, which is not the same
// as an empty signature.
SignatureVerdict VerifyTrustingRoot(std::span<const uint8_t> file,
                                    std::optional<std::span<const uint8_t>> detached = {}) {
    return MakeNativeSignatureVerifier({TestPki::Get().Cert("root").string()})
        ->Verify(file, detached);
}

// The result of the parse is dereferenced unchecked, so this takes only files that are known to
// parse as PE.
const PeLayout Layout(const std::vector<uint8_t>& pe) {
    return *ReadPeLayout(pe);
}

TEST(AuthenticodeSigning, WritesAnAlignedTableAValidChecksumAndASignatureThePeerAccepts) {
    const auto original = test::SyntheticPe();
    const SignedOutput output = SignWith("maker", original);
    ASSERT_EQ(output.error, "");
    ASSERT_FALSE(output.detached);
    const auto& signedPe = output.bytes;
    const PeLayout layout = Layout(signedPe);
    EXPECT_EQ(layout.certTableOffset % 8, 0u);
    EXPECT_EQ(layout.certTableOffset, original.size());  // 1 KB: no padding was needed
    // The table has to reach exactly to the end of the file. The sum is taken in 64 bits so that
    // it can't wrap around.
    EXPECT_EQ(uint64_t{layout.certTableOffset} + layout.certTableSize, signedPe.size());
    EXPECT_EQ(layout.certTableSize % 8, 0u);
    // The entry begins with its 4-byte length; this word holds the revision 0x0200 in its low half
    // and the type 0x0002 in its high half.
    EXPECT_EQ(ReadLe32(signedPe, layout.certTableOffset + 4), 0x00020200u);  // rev 2, PKCS
    EXPECT_EQ(ReadLe32(signedPe, layout.checksumOffset),
              PeChecksum(signedPe, layout.checksumOffset));
    // Everything before the table is the original program, but for the two header fields.
    for (size_t i = 0; i < original.size(); ++i) {
        // Signing rewrites the 4 bytes of the checksum and the 8 bytes of the directory entry
        // (table offset and size), so these are left out of the comparison.
        if (i >= layout.checksumOffset && i < layout.checksumOffset + 4) continue;
        if (i >= layout.certDirectoryOffset && i < layout.certDirectoryOffset + 8) continue;
        ASSERT_EQ(signedPe[i], original[i]) << "offset " << i;
    }
    EXPECT_EQ(output.signer, "CN = Test Maker");

    test::ScratchDirectory scratch;
    test::WriteBytes(scratch / "signed.exe", signedPe);
    const ToolRun peer =
        RunTool("osslsigncode verify -CAfile " + Quoted(TestPki::Get().Cert("root")) + " -in " +
                Quoted(scratch / "signed.exe"));
    EXPECT_EQ(peer.exitCode, 0) << peer.output;
    // The peer's text is checked besides its exit code, so that a mismatch it merely reports fails
    // the test too.
    EXPECT_NE(peer.output.find("Signature verification: ok"), std::string::npos) << peer.output;
    EXPECT_EQ(peer.output.find("MISMATCH"), std::string::npos) << peer.output;

    EXPECT_EQ(VerifyTrustingRoot(signedPe).state, SignatureState::Valid);
}

TEST(AuthenticodeSigning, PadsAnUnalignedProgramAndReplacesAnOldSignature) {
    auto odd = test::SyntheticPe();
    odd.resize(odd.size() + 5, 0x90);  // overlay data, 5 bytes past an 8-byte boundary
    // The first signer is one the root does not vouch for. If its signature outlived the second
    // signing, the verdict below could not be Valid with the maker as signer.
    const SignedOutput first = SignWith("stranger", odd);
    ASSERT_EQ(first.error, "");
    const SignedOutput again = SignWith("maker", first.bytes);
    ASSERT_EQ(again.error, "");
    const PeLayout layout = Layout(again.bytes);
    // One table, where the first one was: the old one is gone, not kept before the new one.
    EXPECT_EQ(layout.certTableOffset, Layout(first.bytes).certTableOffset);
    // The offset is the program's size rounded up to 8: with 1024 + 5 = 1029 bytes, (1029 + 7) / 8
    // * 8 gives 1032, so 3 bytes of padding stand before the table.
    EXPECT_EQ(layout.certTableOffset, (odd.size() + 7) / 8 * 8);
    const SignatureVerdict verdict = VerifyTrustingRoot(again.bytes);
    EXPECT_EQ(verdict.state, SignatureState::Valid) << verdict.reason;
    EXPECT_EQ(verdict.signer, "CN = Test Maker");

    test::ScratchDirectory scratch;
    test::WriteBytes(scratch / "again.exe", again.bytes);
    const ToolRun peer =
        RunTool("osslsigncode verify -CAfile " + Quoted(TestPki::Get().Cert("root")) + " -in " +
                Quoted(scratch / "again.exe"));
    EXPECT_EQ(peer.exitCode, 0) << peer.output;
}

TEST(AuthenticodeSigning, AProgramSignedByThePeerVerifies) {
    const TestPki& pki = TestPki::Get();
    test::ScratchDirectory scratch;
    test::WriteBytes(scratch / "plain.exe", test::SyntheticPe());
    const ToolRun sign =
        RunTool("osslsigncode sign -certs " + Quoted(pki.Cert("maker")) + " -key " +
                Quoted(pki.Key("maker")) + " -h sha256 -in " + Quoted(scratch / "plain.exe") +
                " -out " + Quoted(scratch / "signed.exe"));
    // Without a signed file there is nothing to read back, so the test stops here and shows the
    // peer's output.
    ASSERT_EQ(sign.exitCode, 0) << sign.output;
    const SignatureVerdict verdict = VerifyTrustingRoot(test::ReadBytes(scratch / "signed.exe"));
    EXPECT_EQ(verdict.state, SignatureState::Valid) << verdict.reason;
    EXPECT_EQ(verdict.signer, "CN = Test Maker");
}

// Who signed decides Valid or Untrusted, and the reason says which fault.
TEST(SignatureTrust, TheSignerDecidesValidOrUntrustedWithTheReason) {
    // The reason is looked for as a part of the verdict's text. An empty one is found in any text,
    // so for the Valid rows only the state is really checked.
    struct Case {
        const char* signer;
        const char* chain;
        SignatureState state;
        const char* reason;
    };
    // Carrying a chain helps only if it ends at the trusted root: "branch" becomes Valid once
    // "issuing" comes along, while "foreign" stays Untrusted although it brings "other".
    const Case cases[] = {
        {"maker", "", SignatureState::Valid, ""},
        {"branch", "issuing", SignatureState::Valid, ""},
        {"branch", "", SignatureState::Untrusted, "not trusted"},  // intermediate not carried
        {"stranger", "", SignatureState::Untrusted, "not trusted"},
        {"foreign", "other", SignatureState::Untrusted, "not trusted"},
        {"expired", "", SignatureState::Untrusted, "expired"},
        {"webserver", "", SignatureState::Untrusted, "not for code signing"},
    };
    const auto pe = test::SyntheticPe();
    const auto elf = test::SyntheticElf();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signer) + " chain " + c.chain);
        const SignedOutput signedPe = SignWith(c.signer, pe, c.chain);
        const SignatureVerdict peVerdict = VerifyTrustingRoot(signedPe.bytes);
        EXPECT_EQ(peVerdict.state, c.state);
        EXPECT_NE(peVerdict.reason.find(c.reason), std::string::npos) << peVerdict.reason;
        // The signer is named in Untrusted verdicts as well, so a user can see whose signature was
        // turned down.
        EXPECT_FALSE(peVerdict.signer.empty());

        const SignedOutput detached = SignWith(c.signer, elf, c.chain);
        // For an ELF file the output is a separate signature and the program stays as it was. The
        // bytes can be passed as a detached signature only if this holds.
        ASSERT_TRUE(detached.detached);
        const SignatureVerdict elfVerdict =
            VerifyTrustingRoot(elf, std::span<const uint8_t>(detached.bytes));
        EXPECT_EQ(elfVerdict.state, c.state);
        EXPECT_NE(elfVerdict.reason.find(c.reason), std::string::npos) << elfVerdict.reason;
    }
}

TEST(SignatureTrust, NothingIsTrustedWithoutTrustedCertificates) {
    const SignedOutput signedPe = SignWith("maker", test::SyntheticPe());
    // An empty list and a certificate file that doesn't exist must end alike: trust that can't be
    // loaded is no trust, and the verifier still gives a verdict.
    for (const std::vector<std::string>& trusted :
         {std::vector<std::string>{}, std::vector<std::string>{"/nonexistent/root.pem"}}) {
        const SignatureVerdict verdict =
            MakeNativeSignatureVerifier(trusted)->Verify(signedPe.bytes, std::nullopt);
        // The signature itself is sound, so the answer is Untrusted and not Invalid.
        EXPECT_EQ(verdict.state, SignatureState::Untrusted);
        EXPECT_NE(verdict.reason.find("not trusted"), std::string::npos) << verdict.reason;
    }
}

TEST(SignatureTrust, UnsignedFilesAreUnsigned) {
    EXPECT_EQ(VerifyTrustingRoot(test::SyntheticPe()).state, SignatureState::Unsigned);
    EXPECT_EQ(VerifyTrustingRoot(test::SyntheticElf()).state, SignatureState::Unsigned);
}

// Any change to a signed program, or a table that is not one sound entry ending the file, is
// Invalid: the signer's trust is never asked.
TEST(SignatureTampering, EveryChangeToASignedProgramIsInvalid) {
    const SignedOutput output = SignWith("maker", test::SyntheticPe());
    ASSERT_EQ(output.error, "");
    const std::vector<uint8_t> good = output.bytes;
    // The offsets come from the unchanged file and serve all the changes below, some of which
    // leave a file whose own header could no longer be relied on.
    const PeLayout layout = Layout(good);
    const size_t table = layout.certTableOffset;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        const char* reason;
    };
    // The directory entry is two 4-byte numbers, the table's offset and then its size, hence the +
    // 4.
    const auto setTableSize = [&](std::vector<uint8_t>& pe, uint32_t size) {
        WriteLe32(pe, layout.certDirectoryOffset + 4, size);
    };
    // The table rows rely on the entry's layout: length at 0, revision at 4, type at 6. Writing 1
    // at table + 6 turns type 2 into type 1, and a length of certTableSize + 8 runs 8 bytes past
    // the table. In the truncated file the directory still promises the old end, 16 bytes further
    // on.
    const Case cases[] = {
        {"byte flipped in code", [](auto& pe) { pe[test::kSyntheticPeCodeOffset + 17] ^= 0x01; },
         "digest does not match"},
        {"byte flipped in the header",
         [](auto& pe) { pe[test::kSyntheticPeTimeStampOffset] ^= 0x80; }, "digest does not match"},
        {"byte flipped in the signature value",
         [&](auto& pe) {
             // The signer info, with its signature value, ends the DER; then the padding.
             size_t end = pe.size();
             while (pe[end - 1] == 0) --end;
             // With the zeros stripped, end - 3 lies inside the signature value, even if that
             // value happens to end in zeros itself. Flipping one bit there leaves the DER lengths
             // alone, so the structure still parses and only the signature check fails.
             pe[end - 3] ^= 0x01;
         },
         "signature does not verify"},
        {"bytes appended after the table", [](auto& pe) { pe.resize(pe.size() + 8, 0); },
         "data after the certificate table"},
        {"file truncated", [](auto& pe) { pe.resize(pe.size() - 16); }, "outside the file"},
        {"second table entry",
         [&](auto& pe) {
             // The entry is copied first because a vector can't insert a range of its own
             // elements: growing it may move them.
             const std::vector<uint8_t> entry(pe.begin() + static_cast<long>(table), pe.end());
             pe.insert(pe.end(), entry.begin(), entry.end());
             // The directory has to cover both entries. With the old size the second one would
             // count as data after the table, which is another case.
             setTableSize(pe, static_cast<uint32_t>(2 * entry.size()));
         },
         "more than one entry"},
        {"entry of another type", [&](auto& pe) { pe[table + 6] = 0x01; },
         "not a PKCS#7 signature"},
        {"entry length beyond the table",
         [&](auto& pe) { WriteLe32(pe, table, layout.certTableSize + 8); }, "malformed"},
        {"table pointing into the headers",
         [&](auto& pe) { WriteLe32(pe, layout.certDirectoryOffset, 0x10); }, "outside the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each change starts from a fresh copy, so that a case fails for its own reason and not
        // for that of the one before.
        std::vector<uint8_t> changed = good;
        c.change(changed);
        const SignatureVerdict verdict = VerifyTrustingRoot(changed);
        EXPECT_EQ(verdict.state, SignatureState::Invalid);
        EXPECT_NE(verdict.reason.find(c.reason), std::string::npos) << verdict.reason;
    }
    // The checksum field is outside what the signature covers: a new checksum keeps it valid.
    std::vector<uint8_t> rechecked = good;
    WriteLe32(rechecked, layout.checksumOffset, 0);
    EXPECT_EQ(VerifyTrustingRoot(rechecked).state, SignatureState::Valid);
}

TEST(SignatureTampering, ADetachedSignatureCoversExactlyItsFile) {
    const auto elf = test::SyntheticElf();
    const SignedOutput output = SignWith("maker", elf);
    ASSERT_EQ(output.error, "");
    // This is a view into output, which has to live as long as the cases below use it.
    const std::span<const uint8_t> signature(output.bytes);
    EXPECT_EQ(VerifyTrustingRoot(elf, signature).state, SignatureState::Valid);

    auto flipped = elf;
    // The index needs a synthetic ELF file of more than 2000 bytes.
    flipped[2000] ^= 0x01;
    auto longer = elf;
    longer.push_back(0);
    auto other = test::SyntheticElf();
    other[100] = 0xEE;
    const std::vector<uint8_t> garbage(64, 0x30);
    // A genuine signature by the trusted signer, but over other bytes: it must be refused for its
    // content, as its signer is beyond doubt.
    const SignedOutput otherSignature = SignWith("maker", other);
    // The files are copied into the cases while the signatures are only viewed, so output,
    // otherSignature and garbage must outlive the loop.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::span<const uint8_t> signature;
    };
    const Case cases[] = {
        {"byte flipped", flipped, signature},
        {"byte appended", longer, signature},
        {"another file's signature", elf, otherSignature.bytes},
        {"not a signature", elf, garbage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VerifyTrustingRoot(c.file, c.signature).state, SignatureState::Invalid);
    }
}

TEST(SignatureTampering, ADetachedSignatureFromThePeerVerifies) {
    const TestPki& pki = TestPki::Get();
    test::ScratchDirectory scratch;
    const auto elf = test::SyntheticElf();
    test::WriteBytes(scratch / "flasher", elf);
    // The -binary option keeps openssl from turning line ends into CRLF before it signs, which
    // would give a digest of other bytes than the file's.
    const ToolRun sign =
        RunTool("openssl cms -sign -binary -outform DER -md sha256 -signer " +
                Quoted(pki.Cert("maker")) + " -inkey " + Quoted(pki.Key("maker")) + " -in " +
                Quoted(scratch / "flasher") + " -out " + Quoted(scratch / "flasher.p7s"));
    ASSERT_EQ(sign.exitCode, 0) << sign.output;
    const auto signature = test::ReadBytes(scratch / "flasher.p7s");
    const SignatureVerdict verdict = VerifyTrustingRoot(elf, std::span<const uint8_t>(signature));
    EXPECT_EQ(verdict.state, SignatureState::Valid) << verdict.reason;

    // And what is signed here, the peer verifies.
    const SignedOutput ours = SignWith("maker", elf);
    test::WriteBytes(scratch / "ours.p7s", ours.bytes);
    // By default openssl asks for a certificate fit for S/MIME, which one for code signing need
    // not be; -purpose any lifts that. As the signature is detached, the signed bytes come in
    // through -content.
    const ToolRun verify =
        RunTool("openssl cms -verify -binary -inform DER -purpose any -in " +
                Quoted(scratch / "ours.p7s") + " -content " + Quoted(scratch / "flasher") +
                " -CAfile " + Quoted(pki.Cert("root")) + " -out /dev/null");
    EXPECT_EQ(verify.exitCode, 0) << verify.output;
}

}  // namespace
}  // namespace fwpak::integrity
