// The file layer, run against each adapter (this file is built once per adapter): only regular
// files within their limit are read, outputs never take a name that exists, and copies and
// writes at any offset give exactly the bytes asked for.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/Files.h"
#include "platform/files/WholeFile.h"
#include "support/ScratchDirectory.h"

namespace fwpak::platform::files {
namespace {

constexpr SizeLimit kSmall{1000, "a small file"};

std::vector<uint8_t> Pattern(std::size_t size) {
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

TEST(Files, OnlyRegularFilesWithinTheLimitAreRead) {
    test::ScratchDirectory dir;
    test::WriteBytes(dir / "fits", Pattern(1000));
    test::WriteBytes(dir / "over", Pattern(1001));
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Sparse: three gigabytes that take no room, as a hostile "image" would be.
    { std::ofstream(dir / "huge").put('x'); }
    std::filesystem::resize_file(dir / "huge", 3ull << 30);
    std::filesystem::create_symlink(dir / "fits", dir / "link");

    struct Case {
        std::filesystem::path path;
        std::string reason;  // empty: read
    };
    const Case cases[] = {
        {dir / "fits", ""},
        {dir / "link", ""},  // a link to a regular file is that file
        {dir / "over", "1001 bytes, more than a small file may hold (1000)"},
        {dir / "huge", "3221225472 bytes, more than a small file may hold (1000)"},
        {dir / "folder", "Is a directory"},
        {dir / "fifo", "not a regular file"},  // refused at once, no writer awaited
        {"/dev/zero", "not a regular file"},
        {dir / "missing", "No such file or directory"},
    };
    for (const auto& c : cases) {
        InputFile file;
        EXPECT_EQ(file.Open(c.path, kSmall), c.reason) << c.path;
        EXPECT_EQ(file.IsOpen(), c.reason.empty()) << c.path;
        const WholeFile whole = ReadWholeFile(c.path, kSmall);
        if (c.reason.empty()) {
            EXPECT_TRUE(whole.Ok());
            EXPECT_EQ(std::vector<uint8_t>(whole.bytes.begin(), whole.bytes.end()), Pattern(1000));
        } else {
            EXPECT_EQ(whole.error, c.path.string() + ": " + c.reason);
            EXPECT_TRUE(whole.bytes.empty());
        }
    }
}

TEST(Files, ReadsAtAnOffsetStopAtTheEnd) {
    test::ScratchDirectory dir;
    test::WriteBytes(dir / "f", Pattern(100));
    InputFile file;
    ASSERT_EQ(file.Open(dir / "f", kSmall), "");
    EXPECT_EQ(file.Size(), 100u);
    std::vector<uint8_t> into(30);
    EXPECT_EQ(file.ReadAt(90, into), 10u);
    const auto pattern = Pattern(100);
    EXPECT_EQ(std::vector<uint8_t>(into.begin(), into.begin() + 10),
              std::vector<uint8_t>(pattern.begin() + 90, pattern.end()));
    EXPECT_EQ(file.ReadAt(100, into), 0u);
    EXPECT_EQ(file.ReadAt(500, into), 0u);
}

TEST(Files, AnOutputNeverTakesANameThatExists) {
    test::ScratchDirectory dir;
    test::WriteText(dir / "taken", "keep");
    std::filesystem::create_symlink(dir / "victim", dir / "dangling");
    std::filesystem::create_directory(dir / "folder");
    for (const char* name : {"taken", "dangling", "folder"}) {
        OutputFile out;
        EXPECT_EQ(out.CreateNew(dir / name), Creation::NameTaken) << name;
        EXPECT_FALSE(out.IsOpen());
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "victim"));  // the link was not followed
    EXPECT_EQ(test::ReadBytes(dir / "taken"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));

    OutputFile out;
    EXPECT_EQ(out.CreateNew(dir / "missing" / "x"), Creation::Failed);
}

// A log replaces what a regular file held, line by line; a link (even a dangling one) and a
// directory are refused and left as they are.
std::string ReadText(const std::filesystem::path& path) {
    const auto bytes = test::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(Files, ALogIsARegularFileWrittenLineByLine) {
    test::ScratchDirectory dir;
    test::WriteText(dir / "old.log", "an earlier run's record\n");
    test::WriteText(dir / "precious", "keep");
    std::filesystem::create_symlink(dir / "precious", dir / "link.log");
    std::filesystem::create_symlink(dir / "victim", dir / "dangling.log");
    std::filesystem::create_directory(dir / "folder");
    for (const char* name : {"link.log", "dangling.log", "folder"}) {
        LogFile log;
        EXPECT_FALSE(log.Open(dir / name).empty()) << name;
        EXPECT_FALSE(log.IsOpen());
    }
    EXPECT_EQ(test::ReadBytes(dir / "precious"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(std::filesystem::exists(dir / "victim"));

    for (const char* name : {"old.log", "new.log"}) {
        LogFile log;
        ASSERT_EQ(log.Open(dir / name), "") << name;
        EXPECT_TRUE(log.AppendLine("one"));
        EXPECT_EQ(ReadText(dir / name), "one\n");  // there before the log is closed
        EXPECT_TRUE(log.AppendLine("two"));
        EXPECT_TRUE(log.Close());
        EXPECT_EQ(ReadText(dir / name), "one\ntwo\n");
    }
}

// The builder's pattern: copy a file around a patched range, at offsets that fall inside
// blocks, and write the patch; the output is the input with the patch, nothing else.
TEST(Files, CopiesAndWritesGiveExactlyTheBytesAsked) {
    test::ScratchDirectory dir;
    const std::size_t size = 3 * 1024 * 1024 + 123;
    const auto input = Pattern(size);
    test::WriteBytes(dir / "in", input);
    InputFile in;
    ASSERT_EQ(in.Open(dir / "in", kProgramLimit), "");

    struct Case {
        uint64_t patchAt;
        std::size_t patchSize;
    };
    for (const Case c : {Case{0, 10}, Case{4095, 2}, Case{317088 + 15, 137 + 524288},
                         Case{size - 5, 5}, Case{1 << 20, 4096}}) {
        const std::vector<uint8_t> patch(c.patchSize, 0xA5);
        std::filesystem::remove(dir / "out");
        OutputFile out;
        ASSERT_EQ(out.CreateNew(dir / "out"), Creation::Created);
        ASSERT_TRUE(out.CopyFrom(in, 0, c.patchAt));
        ASSERT_TRUE(out.WriteAt(c.patchAt, patch));
        ASSERT_TRUE(out.CopyFrom(in, c.patchAt + c.patchSize, size - c.patchAt - c.patchSize));
        out.SetPermissions(std::filesystem::perms::owner_read |
                           std::filesystem::perms::owner_write);
        ASSERT_TRUE(out.Close());

        auto expected = input;
        std::copy(patch.begin(), patch.end(), expected.begin() + static_cast<long>(c.patchAt));
        EXPECT_EQ(test::ReadBytes(dir / "out"), expected) << c.patchAt;
        EXPECT_EQ(std::filesystem::status(dir / "out").permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

TEST(Files, ACopyBeyondTheInputFails) {
    test::ScratchDirectory dir;
    test::WriteBytes(dir / "in", Pattern(100));
    InputFile in;
    ASSERT_EQ(in.Open(dir / "in", kSmall), "");
    OutputFile out;
    ASSERT_EQ(out.CreateNew(dir / "out"), Creation::Created);
    EXPECT_FALSE(out.CopyFrom(in, 50, 100));
    EXPECT_FALSE(out.Close());
}

// A finished output may take the place only of nothing or of a regular file that may be
// written; it then replaces it in one step. Pipes are refused without being opened (the test
// would hang otherwise).
TEST(Files, AFinishedFileReplacesOnlyWhatMayBeWritten) {
    test::ScratchDirectory dir;
    test::WriteText(dir / "old", "old");
    test::WriteText(dir / "readonly", "keep");
    std::filesystem::permissions(dir / "readonly", std::filesystem::perms::owner_read);
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir / "nothing", dir / "dangling");
    const struct {
        const char* name;
        std::string refusal;
    } cases[] = {
        {"missing", ""},
        {"dangling", ""},
        {"old", ""},
        {"folder", "Is a directory"},
        {"fifo", "not a regular file"},
        {"readonly", ::geteuid() == 0 ? "" : "Permission denied"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplacementRefusal(dir / c.name), c.refusal) << c.name;

    test::WriteText(dir / "new", "new");
    EXPECT_EQ(MoveIntoPlace(dir / "new", dir / "old"), "");
    EXPECT_EQ(ReadText(dir / "old"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));
    EXPECT_EQ(MoveIntoPlace(dir / "new", dir / "old"), "No such file or directory");
}

TEST(Files, APrivateDirectoryIsMadeOnlyWhereNothingStands) {
    test::ScratchDirectory dir;
    EXPECT_TRUE(CreatePrivateDirectory(dir / "mine"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "mine"));
    EXPECT_FALSE(CreatePrivateDirectory(dir / "mine"));
    test::WriteText(dir / "file", "x");
    EXPECT_FALSE(CreatePrivateDirectory(dir / "file"));
    EXPECT_FALSE(CreatePrivateDirectory(dir / "missing" / "mine"));
}

}  // namespace
}  // namespace fwpak::platform::files
