// The builder over a Windows template: each flasher gets its own PE checksum (checked against
// python3-pefile's computation), and a signed template's certificate table is left out of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/flasherfile/FlasherBuild.h"
#include "app/flasherfile/FlasherWriter.h"
#include "app/flasherfile/ModelDatabase.h"
#include "integrity/FileIntegrity.h"
#include "integrity/PeLayout.h"
#include "package/KeyWordSearch.h"
#include "package/PackageLayout.h"
#include "package/PackageView.h"
#include "support/BuildWorkspace.h"
#include "support/ScratchDirectory.h"
#include "support/SyntheticPe.h"

namespace fwpak::app {
namespace {

using test::BuildWorkspace;

// A template program of this build in PE clothing: some code bytes, the real template's
// package region, some bytes behind it.
std::vector<uint8_t> SyntheticPeTemplate() {
    const auto& program = BuildWorkspace::TemplateBytes();
    const std::size_t keyWord = BuildWorkspace::TemplateKeyWordPosition();
    std::vector<uint8_t> body(4096);
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(0x90 + i * 7);
    body.insert(body.end(), program.begin() + static_cast<long>(keyWord),
                program.begin() + static_cast<long>(keyWord + package::kRegionSize));
    for (int i = 0; i < 1001; ++i) body.push_back(static_cast<uint8_t>(i * 31));
    return test::SyntheticPe(body);
}

class PeBuild : public ::testing::Test {
  protected:
    PeBuild() { test::WriteBytes(dir / "B5A2.BIN", BuildWorkspace::SampleImage("B5A2.BIN")); }

    // Builds B5A2.EXE from `program` (written as the template) with or without a progress.
    flasherfile::FlasherBuildOutcome Build(const std::vector<uint8_t>& program,
                                           flasherfile::FlasherBuildProgress* progress = nullptr) {
        test::WriteBytes(dir / "Template.exe", program);
        std::filesystem::remove(dir / "B5A2.EXE");
        const auto model = flasherfile::NormalisedForPackage(
            {"CDW-5224", "NORDA   CDW-5224", "---------", "B5*.BIN", "NORDA", "FLASH-ALL"});
        const flasherfile::FlasherBuildRequest request{dir / "Template.exe", key, model,
                                                       dir / "B5A2.BIN", dir.Path()};
        return flasherfile::BuildFlasherFile(request, progress);
    }

    std::vector<uint8_t> Output() const { return test::ReadBytes(dir / "B5A2.EXE"); }

    // The output's package reads as the image and model built into it.
    void ExpectThePackage(const std::vector<uint8_t>& output) {
        const auto keyWord = package::FindKeyWord(output, key);
        ASSERT_TRUE(keyWord);
        const package::PackageView package(std::span<const uint8_t>(output).subspan(*keyWord));
        EXPECT_EQ(package.Model(), "CDW-5224");
        EXPECT_TRUE(std::ranges::equal(package.Image(), BuildWorkspace::SampleImage("B5A2.BIN")));
    }

    test::ScratchDirectory dir;
    std::vector<uint8_t> key = BuildWorkspace::KeyWord();
};

class CountingProgress : public flasherfile::FlasherBuildProgress {
  public:
    void Begin(std::size_t length) override { begun = length; }
    void StepsMade(std::size_t steps) override { last = steps; }
    std::size_t begun = 0, last = 0;
};

// Told or not told (the two ways the output is written), the flasher's checksum is its own.
TEST_F(PeBuild, EachFlasherCarriesItsOwnChecksum) {
    const auto program = SyntheticPeTemplate();
    for (const bool told : {false, true}) {
        SCOPED_TRACE(told ? "with progress" : "without progress");
        CountingProgress progress;
        const auto built = Build(program, told ? &progress : nullptr);
        ASSERT_TRUE(built.complete) << built.message;
        const auto output = Output();
        ASSERT_EQ(output.size(), program.size());
        const uint32_t stored = integrity::ReadLe32(output, test::kSyntheticPeChecksumOffset);
        EXPECT_NE(stored, 0u);
        EXPECT_EQ(stored, integrity::PeChecksum(output, test::kSyntheticPeChecksumOffset));
        EXPECT_EQ(integrity::CheckChecksum(output), integrity::ChecksumState::Valid);
#ifndef _WIN32
        EXPECT_EQ(test::PefileChecksum(dir / "B5A2.EXE"), stored)
            << "python3-pefile (Debian python3-pefile) computes another checksum, or is missing";
#endif
        ExpectThePackage(output);
        // Nothing else differs from the template but the package region.
        EXPECT_TRUE(std::equal(output.begin(), output.begin() + test::kSyntheticPeChecksumOffset,
                               program.begin()));
        EXPECT_TRUE(std::equal(output.begin() + test::kSyntheticPeChecksumOffset + 4,
                               output.begin() + test::kSyntheticPeBodyOffset + 4096,
                               program.begin() + test::kSyntheticPeChecksumOffset + 4));
    }
}

// A template whose certificate table lies where the package goes, or runs past the file's end,
// is damaged: nothing is written from it.
TEST_F(PeBuild, ATemplateWithATableOutsideItsPlaceIsRefused) {
    auto program = SyntheticPeTemplate();
    const struct {
        const char* what;
        uint32_t offset, size;
    } cases[] = {
        {"over the package", test::kSyntheticPeBodyOffset + 4096, 16},
        {"past the end", static_cast<uint32_t>(program.size() - 8), 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        integrity::WriteLe32(program, test::kSyntheticPeCertEntryOffset, c.offset);
        integrity::WriteLe32(program, test::kSyntheticPeCertEntryOffset + 4, c.size);
        const auto built = Build(program);
        EXPECT_FALSE(built.complete);
        EXPECT_EQ(built.message, "Building fail: some problem in Template.exe");
        EXPECT_FALSE(std::filesystem::exists(dir / "B5A2.EXE"));
    }
}

// What follows a table (not where a signer puts anything) is kept, moved up to where the table
// began.
TEST_F(PeBuild, BytesBehindATableAreKept) {
    auto program = SyntheticPeTemplate();
    const auto tableAt = static_cast<uint32_t>(program.size());
    const std::vector<uint8_t> table(24, 0x5A), behind = {1, 2, 3, 4, 5};
    program.insert(program.end(), table.begin(), table.end());
    program.insert(program.end(), behind.begin(), behind.end());
    integrity::WriteLe32(program, test::kSyntheticPeCertEntryOffset, tableAt);
    integrity::WriteLe32(program, test::kSyntheticPeCertEntryOffset + 4, 24);
    CountingProgress progress;
    ASSERT_TRUE(Build(program, &progress).complete);
    const auto output = Output();
    ASSERT_EQ(output.size(), tableAt + behind.size());
    EXPECT_TRUE(std::equal(behind.begin(), behind.end(), output.begin() + tableAt));
    EXPECT_EQ(integrity::ReadLe32(output, test::kSyntheticPeCertEntryOffset), 0u);
    EXPECT_EQ(integrity::CheckChecksum(output), integrity::ChecksumState::Valid);
    // The bar ends where the template's length puts it.
    EXPECT_EQ(progress.begun, program.size());
    const std::size_t keyWordAt = test::kSyntheticPeBodyOffset + 4096;
    EXPECT_EQ(progress.last,
              flasherfile::ProgressStepsAt(program.size(), keyWordAt, 524288, program.size()));
}

#ifndef _WIN32
// A template signed by osslsigncode: the flasher has no certificate table (entry zeroed, file
// cut where the table began), a valid checksum, and its package reads as from an unsigned one.
TEST_F(PeBuild, ASignedTemplateYieldsAFlasherWithoutItsSignature) {
    ASSERT_TRUE(test::MakeSigningCertificates(dir.Path())) << "openssl failed";
    const auto program = SyntheticPeTemplate();
    test::WriteBytes(dir / "Unsigned.exe", program);
    ASSERT_TRUE(test::SignWithOsslsigncode(dir.Path(), dir / "Unsigned.exe", dir / "Signed.exe"))
        << "osslsigncode (Debian osslsigncode) failed or is missing";
    const auto signedProgram = test::ReadBytes(dir / "Signed.exe");
    const auto layout = integrity::ReadPeLayout(signedProgram);
    ASSERT_TRUE(layout && layout->HasCertificateTable());

    ASSERT_TRUE(Build(signedProgram).complete);
    const auto output = Output();
    const auto written = integrity::ReadPeLayout(output);
    ASSERT_TRUE(written);
    EXPECT_FALSE(written->HasCertificateTable());
    EXPECT_EQ(output.size(), layout->certTableOffset);
    EXPECT_EQ(integrity::CheckChecksum(output), integrity::ChecksumState::Valid);
    EXPECT_EQ(test::PefileChecksum(dir / "B5A2.EXE"),
              integrity::ReadLe32(output, written->checksumOffset));
    ExpectThePackage(output);

    // The same flasher as from the unsigned template, but for the padding the signer added.
    ASSERT_TRUE(Build(program).complete);
    auto fromUnsigned = Output();
    fromUnsigned.resize(output.size(), 0);
    integrity::WriteLe32(fromUnsigned, written->checksumOffset,
                         integrity::PeChecksum(fromUnsigned, written->checksumOffset));
    EXPECT_EQ(output, fromUnsigned);
}
#endif

}  // namespace
}  // namespace fwpak::app
