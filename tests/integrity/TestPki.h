// A certificate authority made when the tests run, and the certificates the signature tests
// sign with: a code-signing maker, one under an intermediate, a stranger nobody trusts, an
// expired one, one for web servers only. Written as PEM files (NAME.key, NAME.pem) into a
// scratch directory that lives as long as the test program.
#pragma once

#include <filesystem>
#include <string>

namespace fwpak::test {

class TestPki {
  public:
    // Made once per test program: key generation is the slow part.
    static const TestPki& Get();

    std::filesystem::path Key(const std::string& name) const {
        return directory_ / (name + ".key");
    }
    std::filesystem::path Cert(const std::string& name) const {
        return directory_ / (name + ".pem");
    }
    const std::filesystem::path& Directory() const { return directory_; }

  private:
    TestPki();
    std::filesystem::path directory_;
};

// The names TestPki makes: "root" (the trusted authority), "maker" (code signing, issued by
// root), "issuing" (an intermediate authority under root), "branch" (code signing, issued by
// issuing), "stranger" (self-signed), "expired" (issued by root, expired yesterday),
// "webserver" (issued by root, server authentication only), "other" (a second authority,
// never trusted) and "foreign" (code signing, issued by other).

}  // namespace fwpak::test
