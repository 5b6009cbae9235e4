// The window program checks its own file before anything else: a damaged one (a checksum that
// does not match, a signature that does not verify) shows one box and ends before the warning,
// nothing sent to any drive; a whole file, or one that can't be read, starts as always.
#include <gtest/gtest.h>

#include "app/EntryPoint.h"
#include "integrity/NativeVerifier.h"
#include "integrity/PeLayout.h"
#include "support/FormFixture.h"
#include "support/ScratchDirectory.h"
#include "support/SyntheticPe.h"

namespace fwpak::app {
namespace {

class CountingLoop : public ui::MessageLoop {
  public:
    void Run(ui::FlashFormControls&, ui::Application&) override { ++runs; }
    int runs = 0;
};

const package::HeaderFields kPackage{
    "CDW-4816", "NORDA   CDW-4816", "A100-A199", "norda", "RELEASE", "A1B3.BIN", 0};

std::vector<uint8_t> SealedProgram() {
    auto program = test::SyntheticPe(std::vector<uint8_t>(3000, 0x5C));
    integrity::WriteLe32(program, test::kSyntheticPeChecksumOffset,
                         integrity::PeChecksum(program, test::kSyntheticPeChecksumOffset));
    return program;
}

TEST(SelfCheck, ADamagedProgramShowsOneBoxAndSendsNothing) {
    test::ScratchDirectory dir;
    auto damaged = SealedProgram();
    damaged[test::kSyntheticPeBodyOffset + 7] ^= 0x40;
    test::WriteBytes(dir / "checksum.exe", damaged);
    test::WriteBytes(dir / "Fwpak", std::vector<uint8_t>{0x7F, 'E', 'L', 'F', 1, 1, 1, 0});
    test::WriteText(dir / "Fwpak.p7s", "a signature of another file");
    struct Case {
        const char* name;
        std::string reason;
    };
    std::vector<Case> cases = {{"checksum.exe", "its checksum does not match its contents"}};
#ifndef _WIN32
    // A detached signature is this system's way; the Windows verifier reads only a program's
    // own certificate table.
    cases.push_back({"Fwpak", "its signature does not verify"});
#endif
    const auto verifier = integrity::MakeNativeSignatureVerifier({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::FormFixture f;
        f.machine.Add(test::Drive("NORDA", "CDW-4816", "A150"));
        f.platform.executablePath = dir / c.name;
        f.backend.AnswerYes(3);
        CountingLoop loop;
        const auto region = test::MakeRegion(kPackage);
        const ProgramOutcome outcome = RunProgramWithOutcome(
            {f.backend, f.platform, f.machine, FirstEdition(), region, verifier.get()}, loop);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.startupQuit);
        EXPECT_EQ(loop.runs, 0);
        EXPECT_EQ(f.CommandsSent(), 0u);
        ASSERT_EQ(f.backend.shown.size(), 1u);
        EXPECT_EQ(f.backend.shown[0].text,
                  "This program's file is damaged (" + c.reason +
                      "): it was changed or broken after its maker wrote it. Nothing was sent to "
                      "any drive. Get the program again from its maker.");
        EXPECT_EQ(f.backend.shown[0].icon, ui::Icon::Error);
    }
}

TEST(SelfCheck, AWholeOrUnreadableProgramStartsWithTheWarning) {
    test::ScratchDirectory dir;
    test::WriteBytes(dir / "sealed.exe", SealedProgram());
    const auto verifier = integrity::MakeNativeSignatureVerifier({});
    for (const auto& path : {dir / "sealed.exe", dir / "gone.exe"}) {
        SCOPED_TRACE(path.string());
        test::FormFixture f;
        f.machine.Add(test::Drive("NORDA", "CDW-4816", "A150"));
        f.platform.executablePath = path;
        f.backend.Answer(ui::Answer::No);  // the warning
        CountingLoop loop;
        const auto region = test::MakeRegion(kPackage);
        const ProgramOutcome outcome = RunProgramWithOutcome(
            {f.backend, f.platform, f.machine, FirstEdition(), region, verifier.get()}, loop);
        ASSERT_FALSE(f.backend.shown.empty());
        EXPECT_EQ(f.backend.shown[0].buttons, ui::Buttons::YesNo) << f.backend.shown[0].text;
        EXPECT_EQ(outcome.exitCode, 0);
    }
}

}  // namespace
}  // namespace fwpak::app
