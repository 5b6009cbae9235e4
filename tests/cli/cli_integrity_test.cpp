// fwpak-cli checking a flasher file before it flashes: info's checksum and signature lines, and
// the tampering table: a flasher changed anywhere after it was built is refused before any
// drive is opened (no trace line, nothing sent), as is one whose signature does not verify and,
// when asked, one that is not signed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "support/SyntheticPe.h"

namespace fwpak::test {
namespace {

const char* const kMachine =
    R"({"drives": [{"vendor": "NORDA", "product": "CDW-4816", "revision": "A150",
        "flash_id": "37 8C 00 01"}]})";
const char* const kDamaged =
    "fwpak-cli: A1B3.EXE: the file is damaged: its checksum does not match its contents; "
    "nothing was sent to the drive\n";

class CliIntegrity : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"Fwpak.INI", "A1B3.BIN"}) cli.CopySample(name);
        // A Windows template of this build: the real template inside a PE program's section.
        WriteBytes(cli.Path("Template.exe"), SyntheticPe(ReadBytes(FWPAK_TEMPLATE_PROGRAM)));
        const auto built = cli.Run({"build", "--db", "Fwpak.INI", "--model", "0", "--image",
                                    "A1B3.BIN", "--template", "Template.exe"});
        ASSERT_EQ(built.exitCode, kDone) << built.err;
        flasher = ReadBytes(cli.Path("A1B3.EXE"));
        cli.WriteFile("machine.json", kMachine);
    }

    CliRun Flash(std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"flash", "A1B3.EXE", "--sim",    "machine.json",
                                              "--yes", "--trace",  "trace.txt"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return cli.Run(arguments);
    }

    // Where the builder wrote the package's fields: the first byte behind the PE headers that
    // differs from the template.
    std::size_t FieldsAt() const {
        const auto program = ReadBytes(cli.Path("Template.exe"));
        std::size_t at = kSyntheticPeBodyOffset;
        while (program[at] == flasher[at]) ++at;
        return at;
    }

    static std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
        const std::string text = CliRunner::Slurp(path);
        return {text.begin(), text.end()};
    }
    static void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    CliRunner cli;
    std::vector<uint8_t> flasher;
};

TEST_F(CliIntegrity, InfoShowsTheChecksumAndTheSignature) {
    const auto pe = cli.Run({"info", "A1B3.EXE"});
    EXPECT_EQ(pe.exitCode, kDone) << pe.err;
    EXPECT_TRUE(Contains(pe.out, "\nchecksum: valid\nsignature: unsigned\n")) << pe.out;
#ifdef __linux__
    EXPECT_EQ(PefileChecksum(cli.Path("A1B3.EXE")),
              flasher[kSyntheticPeChecksumOffset] | flasher[kSyntheticPeChecksumOffset + 1] << 8 |
                  flasher[kSyntheticPeChecksumOffset + 2] << 16 |
                  static_cast<uint32_t>(flasher[kSyntheticPeChecksumOffset + 3]) << 24);
#endif

    // A flasher built from the ELF template has no checksum field.
    const auto built = cli.Run({"build", "--db", "Fwpak.INI", "--model", "0", "--image", "A1B3.BIN",
                                "--template", FWPAK_TEMPLATE_PROGRAM, "--out-dir", "."});
    ASSERT_EQ(built.exitCode, kDone) << built.err;
    const auto elf = cli.Run({"info", "A1B3.EXE", "--json"});
    EXPECT_TRUE(Contains(elf.out, R"("checksum": "absent",)")) << elf.out;
    EXPECT_TRUE(Contains(elf.out,
                         "\"signature\": {\n    \"state\": \"unsigned\",\n    "
                         "\"signer\": null\n  }"))
        << elf.out;

    const auto missing = cli.Run({"info", "A1B3.EXE", "--trust", "none.pem"});
    EXPECT_EQ(missing.exitCode, kBadInput);
    EXPECT_EQ(missing.err, "fwpak-cli: none.pem: No such file or directory\n");
}

// Each change refused before the drive is opened: exit 2, the file and what failed named, no
// trace written (the trace is opened only once the file has passed).
TEST_F(CliIntegrity, ATamperedFlasherIsRefusedBeforeAnythingIsSent) {
    const std::size_t fields = FieldsAt();
    const struct {
        const char* what;
        std::size_t flip;     // the byte flipped; 0: none
        std::size_t cut;      // bytes cut from the end
        const char* beside;   // the content of A1B3.EXE.p7s; none when null
        const char* message;  // the error stream, whole
    } rows[] = {
        {"a byte in the image area", fields + 137 + 1000, 0, nullptr, kDamaged},
        {"a byte in the header (the model)", fields + 1, 0, nullptr, kDamaged},
        {"a byte in the code", kSyntheticPeBodyOffset + 100, 0, nullptr, kDamaged},
        {"the file truncated", 0, 16, nullptr, kDamaged},
        // A Windows program's signature is its certificate table: a file beside it is not read
        // (a detached signature of an ELF flasher is checked in tests/integrity/).
    };
    const std::vector<uint8_t> whole = flasher;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto bytes = whole;
        if (row.flip != 0) bytes[row.flip] ^= 0x01;
        bytes.resize(bytes.size() - row.cut);
        WriteBytes(cli.Path("A1B3.EXE"), bytes);
        std::filesystem::remove(cli.Path("A1B3.EXE.p7s"));
        if (row.beside) cli.WriteFile("A1B3.EXE.p7s", row.beside);

        const auto run = Flash({"--json"});
        EXPECT_EQ(run.exitCode, kBadInput);
        EXPECT_TRUE(run.err.starts_with(row.message)) << run.err;
        EXPECT_TRUE(Contains(run.out, R"("burn_sent": false,)"));
        EXPECT_TRUE(Contains(run.out, R"("device": null,)")) << run.out;
        EXPECT_FALSE(std::filesystem::exists(cli.Path("trace.txt")));
        // The flasher reads as one: it is its bytes that are refused.
        EXPECT_EQ(cli.Run({"info", "A1B3.EXE"}).exitCode, kDone);
    }
    std::filesystem::remove(cli.Path("A1B3.EXE.p7s"));
    WriteBytes(cli.Path("A1B3.EXE"), whole);
    const auto run = Flash({"--json"});
    EXPECT_EQ(run.exitCode, kDone) << run.err;
    EXPECT_TRUE(Contains(run.out,
                         "\"checksum\": \"valid\",\n  \"signature\": {\n    \"state\": "
                         "\"unsigned\",\n    \"signer\": null\n  }"))
        << run.out;
    EXPECT_FALSE(cli.TraceLines().empty());
}

TEST_F(CliIntegrity, RequireSignatureRefusesAnUnsignedFlasher) {
    const auto run = Flash({"--require-signature"});
    EXPECT_EQ(run.exitCode, kNothingDone);
    EXPECT_EQ(run.err,
              "fwpak-cli: A1B3.EXE: the file is not signed, and --require-signature accepts only "
              "a flasher signed by a trusted certificate\n");
    EXPECT_FALSE(std::filesystem::exists(cli.Path("trace.txt")));
}

}  // namespace
}  // namespace fwpak::test
