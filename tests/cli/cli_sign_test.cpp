// fwpak-cli sign and build's signing, run as a process: an Authenticode signature that
// osslsigncode accepts, a detached signature that the openssl command accepts, and refusals
// that name the file at fault and change nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "CliRunner.h"
#include "integrity/SyntheticPe.h"

namespace fwpak::test {
namespace {

// Runs fwpak-cli as a process and judges it by its exit code, the text on both output streams and
// the files it leaves behind. SetUp first fills the CliRunner's directory with keys and
// certificates, so the tests can name them without a path. Commands under test go through cli.Run,
// while Tool starts outside verifiers in the same directory, so a signature is judged by code
// other than the program's own. The tests cover signing a Windows program in place, signing during
// a build, and refusals that must leave the inputs as they were.
class CliSign : public ::testing::Test {
  protected:
    // maker.pem is issued by ca.pem and carries the codeSigning usage; other.key belongs to an
    // unrelated self-signed certificate and serves as a sound key that doesn't fit maker.pem. The
    // steps are joined with &&, so one that fails stops the rest and gives a non-zero status.
    void SetUp() override {
        // A test authority and a maker's code-signing certificate, with the openssl command.
        const std::string script =
            "cd " + CliRunner::ShellQuoted(cli.Directory().string()) +
            " && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30"
            " -subj /CN=Test\\ Root -addext basicConstraints=critical,CA:TRUE"
            " -addext keyUsage=critical,keyCertSign"
            " && openssl req -newkey rsa:2048 -nodes -keyout maker.key -out maker.csr"
            " -subj /CN=Test\\ Maker"
            " && printf 'basicConstraints=CA:FALSE\\nkeyUsage=critical,digitalSignature\\n"
            "extendedKeyUsage=codeSigning\\n' > ext.cnf"
            " && openssl x509 -req -in maker.csr -CA ca.pem -CAkey ca.key -CAcreateserial"
            " -out maker.pem -days 30 -extfile ext.cnf"
            " && openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other.pem"
            " -days 30 -subj /CN=Other"
            " >/dev/null 2>&1";
        // A fatal failure in SetUp makes gtest skip the test body, so missing keys are reported
        // here and not as signing errors.
        ASSERT_EQ(std::system(script.c_str()), 0);
    }

    // Returns the raw status of std::system, which is meant to be compared with 0 and not read as
    // an exit code. A tool that isn't installed also gives non-zero, so an expected failure needs
    // a matching success beside it.
    int Tool(const std::string& command) const {
        return std::system(("cd " + CliRunner::ShellQuoted(cli.Directory().string()) + " && " +
                            command + " >/dev/null 2>&1")
                               .c_str());
    }

    // The string is built from an iterator range, so zero bytes in the program don't cut it short.
    void WritePe(const std::string& name) const {
        const auto pe = SyntheticPe();
        cli.WriteFile(name, std::string(pe.begin(), pe.end()));
    }

    CliRunner cli;
};

TEST_F(CliSign, SignsAWindowsProgramInPlaceAsTheIndependentVerifierAcceptsIt) {
    WritePe("A1B3.EXE");
    const auto run = cli.Run({"sign", "A1B3.EXE", "--key", "maker.key", "--cert", "maker.pem"});
    EXPECT_EQ(run.exitCode, kDone) << run.err;
    EXPECT_EQ(run.out, "Signed A1B3.EXE (signer: CN = Test Maker)\n");
    EXPECT_EQ(run.err, "");
    // Checked against the root and not against maker.pem, so the link from the maker's certificate
    // to its issuer has to hold as well.
    EXPECT_EQ(Tool("osslsigncode verify -CAfile ca.pem -in A1B3.EXE"), 0);
    EXPECT_FALSE(std::filesystem::exists(cli.Path("A1B3.EXE.p7s")));

    // Signed again, with --json: the old signature is replaced, the result is one object.
    const auto again =
        cli.Run({"sign", "A1B3.EXE", "--key", "maker.key", "--cert", "maker.pem", "--json"});
    EXPECT_EQ(again.exitCode, kDone) << again.err;
    // The whole text is compared, so a change in key order or spacing fails too. For a signature
    // inside the program, "signature" repeats the file's own name and "detached" is false.
    EXPECT_EQ(again.out,
              "{\n  \"schema_version\": 1,\n  \"status\": \"done\",\n  "
              "\"exit_code\": 0,\n  \"file\": \"A1B3.EXE\",\n  \"signature\": "
              "\"A1B3.EXE\",\n  \"detached\": false,\n  \"signer\": \"CN = Test "
              "Maker\",\n  \"message\": \"Signed A1B3.EXE (signer: CN = Test "
              "Maker)\"\n}\n");
    // With --json the line for people moves from standard output to standard error, which leaves
    // standard output as pure JSON.
    EXPECT_EQ(again.err, "Signed A1B3.EXE (signer: CN = Test Maker)\n");
    EXPECT_EQ(Tool("osslsigncode verify -CAfile ca.pem -in A1B3.EXE"), 0);
}

TEST_F(CliSign, BuildSignsTheFlasherItWritesWithADetachedSignatureBesideIt) {
    for (const char* name : {"Fwpak.INI", "A1B3.BIN"}) cli.CopySample(name);
    const auto run =
        cli.Run({"build", "--db", "Fwpak.INI", "--model", "0", "--image", "A1B3.BIN", "--template",
                 FWPAK_TEMPLATE_PROGRAM, "--key", "maker.key", "--cert", "maker.pem", "--json"});
    EXPECT_EQ(run.exitCode, kDone) << run.err;
    EXPECT_EQ(run.err,
              "Building A1B3.BIN  Please wait... \nBuild A1B3.EXE complete!\n"
              "Signed A1B3.EXE: signature in A1B3.EXE.p7s (signer: CN = Test Maker)\n");
    // The path is expected as cli.Path gives it, whereas sign above reports the name as it was
    // typed.
    EXPECT_TRUE(Contains(run.out, "\"signature\": \"" + cli.Path("A1B3.EXE.p7s").string() + "\""))
        << run.out;
    // The -binary option keeps openssl from converting line ends in the program before hashing it.
    // By default cms checks for an e-mail signing certificate, which a codeSigning one is not,
    // hence -purpose any. The second call differs just in its -content, so its failure comes from
    // the other file's bytes.
    EXPECT_EQ(Tool("openssl cms -verify -binary -inform DER -purpose any -in A1B3.EXE.p7s "
                   "-content A1B3.EXE -CAfile ca.pem -out /dev/null"),
              0);
    // The signature is of that file only.
    EXPECT_NE(Tool("openssl cms -verify -binary -inform DER -purpose any -in A1B3.EXE.p7s "
                   "-content A1B3.BIN -CAfile ca.pem -out /dev/null"),
              0);
}

TEST_F(CliSign, RefusalsNameTheFileAtFaultAndChangeNothing) {
    WritePe("PLAIN.EXE");
    const std::string before = cli.ReadFile("PLAIN.EXE");
    cli.WriteFile("notes.txt", "hello\n");
    // The arguments follow "sign", and error is the complete text expected on standard error.
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    // Each case spoils one argument of an otherwise valid call, so the message can be pinned to
    // one file. For example, maker.key given as --cert exists and is PEM, but holds no
    // certificate.
    const Case cases[] = {
        {{"PLAIN.EXE", "--key", "none.key", "--cert", "maker.pem"},
         "fwpak-cli: none.key: No such file or directory\n"},
        {{"PLAIN.EXE", "--key", "other.key", "--cert", "maker.pem"},
         "fwpak-cli: other.key: the key does not match the certificate maker.pem\n"},
        {{"PLAIN.EXE", "--key", "maker.key", "--cert", "maker.key"},
         "fwpak-cli: maker.key: no certificate in PEM form\n"},
        {{"PLAIN.EXE", "--key", "maker.key", "--cert", "maker.pem", "--chain", "none.pem"},
         "fwpak-cli: none.pem: No such file or directory\n"},
        {{"notes.txt", "--key", "maker.key", "--cert", "maker.pem"},
         "fwpak-cli: notes.txt: neither a Windows nor an ELF program\n"},
        {{"NONE.EXE", "--key", "maker.key", "--cert", "maker.pem"},
         "fwpak-cli: NONE.EXE: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"sign"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto run = cli.Run(arguments);
        EXPECT_EQ(run.exitCode, kBadInput) << c.error;
        EXPECT_EQ(run.err, c.error);
        EXPECT_EQ(run.out, "");
    }
    // PLAIN.EXE isn't rewritten between the cases, so this one comparison after the loop catches a
    // change made by any of them.
    EXPECT_EQ(cli.ReadFile("PLAIN.EXE"), before);
    EXPECT_EQ(cli.ReadFile("notes.txt"), "hello\n");
    EXPECT_FALSE(std::filesystem::exists(cli.Path("notes.txt.p7s")));

    // Bad usage: both files are needed.
    EXPECT_EQ(cli.Run({"sign", "PLAIN.EXE", "--key", "maker.key"}).exitCode, kBadInput);
    // A build that cannot sign writes no flasher at all.
    for (const char* name : {"Fwpak.INI", "A1B3.BIN"}) cli.CopySample(name);
    const auto build =
        cli.Run({"build", "--db", "Fwpak.INI", "--model", "0", "--image", "A1B3.BIN", "--template",
                 FWPAK_TEMPLATE_PROGRAM, "--key", "other.key", "--cert", "maker.pem"});
    EXPECT_EQ(build.exitCode, kBadInput);
    // Standard error holds nothing but the refusal. The "Building A1B3.BIN" line of a successful
    // build is absent, so the key and certificate have to be matched before that progress is
    // shown.
    EXPECT_EQ(build.err,
              "fwpak-cli: other.key: the key does not match the certificate maker.pem\n");
    EXPECT_FALSE(std::filesystem::exists(cli.Path("A1B3.EXE")));
    // For build, too, a key without a certificate is refused rather than taken as a request for an
    // unsigned flasher.
    EXPECT_EQ(cli.Run({"build", "--db", "Fwpak.INI", "--model", "0", "--image", "A1B3.BIN", "--key",
                       "maker.key"})
                  .exitCode,
              kBadInput);
}

}  // namespace
}  // namespace fwpak::test
