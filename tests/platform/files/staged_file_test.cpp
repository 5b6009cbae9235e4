// Output files written beside their final name and put in place only when complete.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files/StagedFile.h"
#include "support/ScratchDirectory.h"

namespace fwpak::platform::files {
namespace {

// Differs from the "old" put at the target, so comparing the bytes tells which of the two contents
// stands there.
const std::vector<uint8_t> kBytes = {'n', 'e', 'w'};
// Mode 0750. Its execute bits are ones a newly created file does not normally get, so finding them
// afterwards shows that Commit applied the mode.
constexpr auto kMode = std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                       std::filesystem::perms::group_exec;

TEST(StagedFile, ReplacesTheTargetOnlyWhenCommitted) {
    test::ScratchDirectory dir;
    test::WriteText(dir / "OUT.EXE", "old");
    {
        StagedFile out(dir / "OUT.EXE");
        ASSERT_TRUE(out.Create());
        ASSERT_TRUE(out.Write(kBytes));
        // While it is written the old file stands unchanged beside it.
        EXPECT_EQ(test::ReadBytes(dir / "OUT.EXE"), (std::vector<uint8_t>{'o', 'l', 'd'}));
        // The target and the file being written: both are in the same directory, so the last step
        // can be a rename.
        EXPECT_EQ(dir.Names().size(), 2u);
        ASSERT_TRUE(out.Commit(kMode));
    }
    EXPECT_EQ(test::ReadBytes(dir / "OUT.EXE"), kBytes);
    // Both sides go through KeptPermissions, so only the permissions that helper keeps are
    // compared.
    EXPECT_EQ(test::KeptPermissions(dir / "OUT.EXE"), test::KeptPermissions(kMode));
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"OUT.EXE"}));
}

TEST(StagedFile, AnUncommittedFileLeavesNothing) {
    test::ScratchDirectory dir;
    test::WriteText(dir / "OUT.EXE", "old");
    test::WriteText(dir / "OUT.EXE.part", "someone else's");  // a name in use is not taken
    {
        // There is no Commit here. The object is destroyed at the end of the block, and the checks
        // below rely on that having happened.
        StagedFile out(dir / "OUT.EXE");
        ASSERT_TRUE(out.Create());
        ASSERT_TRUE(out.Write(kBytes));
    }
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"OUT.EXE", "OUT.EXE.part"}));
    // "someone else's" is 14 bytes long, so another size would mean that the other file had been
    // written to.
    EXPECT_EQ(test::ReadBytes(dir / "OUT.EXE.part").size(), 14u);
    EXPECT_EQ(test::ReadBytes(dir / "OUT.EXE"), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST(StagedFile, ATargetThatCannotBeWrittenIsRefusedBeforeAnythingIsMade) {
    test::ScratchDirectory dir;
    std::filesystem::create_directory(dir / "OUT.EXE");
    // Here the target itself is a directory; in the second case below, the directory that should
    // hold the target does not exist.
    StagedFile intoDirectory(dir / "OUT.EXE");
    EXPECT_FALSE(intoDirectory.Create());
    StagedFile nowhere(dir / "missing" / "OUT.EXE");
    EXPECT_FALSE(nowhere.Create());
    // Both objects are still alive here, so the listing shows that Create made nothing, not that a
    // destructor tidied up afterwards.
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"OUT.EXE"}));
}

TEST(StagedFile, AFailedRenameIsReportedAndLeavesNothing) {
    test::ScratchDirectory dir;
    {
        StagedFile out(dir / "OUT.EXE");
        ASSERT_TRUE(out.Create());
        ASSERT_TRUE(out.Write(kBytes));
        // Made only after Create has succeeded, because Create refuses a target that is already a
        // directory. The file inside keeps the directory from being empty, so a rename cannot
        // replace it.
        std::filesystem::create_directory(dir / "OUT.EXE");
        test::WriteText(dir / "OUT.EXE" / "inside", "x");
        EXPECT_FALSE(out.Commit(kMode));
    }
    // The block has ended, so the part file must be gone too. The directory stays, since a failed
    // Commit must not remove what stands at the target.
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"OUT.EXE"}));
}

// "<name>.part" is created exclusively: a link put there beforehand (to a file the user may
// write, by someone who may not) is neither followed nor replaced.
TEST(StagedFile, ALinkWhereThePartFileGoesIsNeverFollowed) {
    test::ScratchDirectory dir;
    test::WriteText(dir / "victim", "precious");
    // With an error_code the call does not throw, so a system that cannot make links skips the
    // test instead of failing it.
    std::error_code linkError;
    std::filesystem::create_symlink(dir / "victim", dir / "OUT.EXE.part", linkError);
    if (linkError) GTEST_SKIP() << "no symbolic links here: " << linkError.message();
    {
        StagedFile out(dir / "OUT.EXE");
        ASSERT_TRUE(out.Create());
        ASSERT_TRUE(out.Write(kBytes));
        ASSERT_TRUE(out.Commit(kMode));
    }
    EXPECT_EQ(test::ReadBytes(dir / "victim"),
              (std::vector<uint8_t>{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
    EXPECT_EQ(test::ReadBytes(dir / "OUT.EXE"), kBytes);
    // is_symlink looks at the link itself, whereas exists would follow it to the victim and say
    // nothing about the link.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "OUT.EXE.part"));
}

}  // namespace
}  // namespace fwpak::platform::files
