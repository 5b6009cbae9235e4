// The OpenSSL signer's refusals: each names the file at fault, and nothing is signed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "integrity/NativeSigner.h"
#include "integrity/SyntheticPe.h"
#include "integrity/TestPki.h"
#include "support/ScratchDirectory.h"

namespace fwpak::integrity {
namespace {

using test::TestPki;

// Every case spoils one thing about the three files and leaves the rest usable, so the message can
// be pinned to one cause.
TEST(FlasherSigner, RefusesKeysAndCertificatesItCannotSignWith) {
    const TestPki& pki = TestPki::Get();
    test::ScratchDirectory scratch;
    test::WriteText(scratch / "text.pem", "not a PEM file\n");
    const std::string encrypted = (scratch / "encrypted.key").string();
    // The key is the maker's own, merely encrypted. If openssl failed here, the case would meet a
    // missing file and not a protected key, so the test stops.
    ASSERT_EQ(std::system(("openssl pkey -in '" + pki.Key("maker").string() +
                           "' -aes256 -passout pass:secret -out '" + encrypted + "'")
                              .c_str()),
              0);
    const std::string key = pki.Key("maker").string();
    const std::string cert = pki.Cert("maker").string();
    const std::string missing = (scratch / "missing.pem").string();
    const std::string text = (scratch / "text.pem").string();
    struct Case {
        // The files are given in the order key, certificate, chain; an empty chain means none.
        SigningFiles files;
        std::string error;
    };
    // A valid PEM file of the wrong kind is refused like plain text: the certificate given as key
    // holds no private key, and the key given as certificate holds no certificate.
    const Case cases[] = {
        {{missing, cert, ""}, missing + ": No such file or directory"},
        {{text, cert, ""}, text + ": no private key in PEM form"},
        {{encrypted, cert, ""}, "a key protected by a passphrase is not taken"},
        {{cert, cert, ""}, cert + ": no private key in PEM form"},
        {{key, missing, ""}, missing + ": No such file or directory"},
        {{key, key, ""}, key + ": no certificate in PEM form"},
        {{key, pki.Cert("stranger").string(), ""},
         key + ": the key does not match the certificate " + pki.Cert("stranger").string()},
        {{key, cert, missing}, missing + ": No such file or directory"},
        {{key, cert, text}, text + ": no certificate in PEM form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // A new signer for each case keeps anything loaded earlier from hiding a refusal.
        auto signer = MakeNativeFlasherSigner();
        const std::string error = signer->Load(c.files);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(FlasherSigner, SignsOnlyWindowsAndElfPrograms) {
    const TestPki& pki = TestPki::Get();
    auto signer = MakeNativeFlasherSigner();
    ASSERT_EQ(signer->Load({pki.Key("maker").string(), pki.Cert("maker").string(), ""}), "");
    const std::vector<uint8_t> text{'h', 'e', 'l', 'l', 'o'};
    const SignedOutput output = signer->Sign(text);
    EXPECT_EQ(output.error, "neither a Windows nor an ELF program");
    EXPECT_TRUE(output.bytes.empty());

    // A table that does not end the file is not cut off: that would cut off part of the file.
    auto pe = test::SyntheticPe();
    const SignedOutput once = signer->Sign(pe);
    auto trailing = once.bytes;
    // The directory still gives the table's old size, so the table now ends 8 bytes before the
    // file does. A signed file without such a tail can be signed again.
    trailing.resize(trailing.size() + 8, 0);
    EXPECT_NE(signer->Sign(trailing).error.find("does not end the file"), std::string::npos);
}

}  // namespace
}  // namespace fwpak::integrity
