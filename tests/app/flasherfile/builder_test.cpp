// The package builder, run by the Build button on a copy of the real template program.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/flasherfile/FlasherBuild.h"
#include "app/flasherfile/FlasherWriter.h"
#include "app/flasherfile/ModelDatabase.h"
#include "integrity/PeLayout.h"
#include "package/PackageLayout.h"
#include "package/PackageView.h"
#include "sampledata/SampleData.h"
#include "support/BuildWorkspace.h"

namespace fwpak::app {
namespace {

using package::kHeaderSize;
using package::kKeyWordSize;
using test::BuildWorkspace;

// The output equals the template but for the 137 header bytes and the image bytes behind the
// key-word, and for a Windows program's checksum field, which then holds the output's checksum.
void ExpectOnlyThePackageChanged(std::vector<uint8_t> output,
                                 const std::vector<uint8_t>& templateBytes, std::size_t keyWord,
                                 std::size_t imageSize) {
    // This ASSERT returns from the helper alone, so a caller goes on after a size mismatch. It has
    // to come first, because the comparisons below read the template at offsets taken from the
    // output and rely on equal lengths.
    ASSERT_EQ(output.size(), templateBytes.size());
    // A template that is not a Windows program yields no layout here, and then the checksum bytes
    // are compared like the rest.
    if (const auto pe = integrity::ReadPeLayout(output)) {
        EXPECT_EQ(integrity::ReadLe32(output, pe->checksumOffset),
                  integrity::PeChecksum(output, pe->checksumOffset));
        // The output came in by value, so putting the template's four checksum bytes back touches
        // this copy and not the caller's vector. Without it the byte comparison below would trip
        // over the checksum, which rightly differs.
        std::copy_n(templateBytes.begin() + static_cast<long>(pe->checksumOffset), 4,
                    output.begin() + static_cast<long>(pe->checksumOffset));
    }
    // The first range ends behind the key-word, so the key-word itself must be unchanged. The
    // second starts behind the image actually written, so for an image shorter than the area the
    // unused rest of the area must still hold the template's bytes.
    const std::size_t headerAt = keyWord + kKeyWordSize;
    const std::size_t restAt = keyWord + kHeaderSize + imageSize;
    EXPECT_TRUE(std::equal(output.begin(), output.begin() + static_cast<long>(headerAt),
                           templateBytes.begin()))
        << "bytes up to the key-word's end changed";
    EXPECT_TRUE(std::equal(output.begin() + static_cast<long>(restAt), output.end(),
                           templateBytes.begin() + static_cast<long>(restAt)))
        << "bytes behind the image changed";
}

package::PackageView RegionAt(const std::vector<uint8_t>& bytes, std::size_t keyWord) {
    // The view is made on a span of the caller's vector, not on a copy. Keep that vector alive and
    // unresized while the result is in use.
    return package::PackageView(std::span(bytes).subspan(keyWord));
}

// Bytes rise by 13 and wrap at 256: seed 3 gives 3, 16, 29, and at index 20 the sum 263 becomes 7.
// As 13 is odd, the sequence repeats after 256 bytes and not sooner, so a piece lost or shifted by
// a few bytes shows up. Two different seeds differ at every index.
std::vector<uint8_t> Pattern(std::size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 13);
    return bytes;
}

TEST(Builder, WritesTheTemplateWithTheModelAndTheWholeImage) {
    BuildWorkspace space;
    space.WriteDatabase(sampledata::SampleDatabaseText());
    space.CopySampleImage("A1B3.BIN");
    space.Start();
    space.Choose(0, "A1B3.BIN");
    // A slow disk: every look at the clock finds the bar due to be shown again.
    space.window.platform.clockStep = 100;
    space.Build();

    const auto& templateBytes = BuildWorkspace::TemplateBytes();
    const std::size_t keyWord = BuildWorkspace::TemplateKeyWordPosition();
    const auto image = BuildWorkspace::SampleImage("A1B3.BIN");
    const auto output = test::ReadBytes(space.dir / "A1B3.EXE");
    ExpectOnlyThePackageChanged(output, templateBytes, keyWord, image.size());

    // The fields come from three places: model, inquiry, range, vendor and note from the chosen
    // database entry, the version from the image's file name, and the size from the image itself.
    // The inquiry is padded with blanks to 24 characters, here 16 plus 8.
    const auto package = RegionAt(output, keyWord);
    EXPECT_EQ(package.Model(), "CDW-4816");
    EXPECT_EQ(package.Inquiry(), "NORDA   CDW-4816        ");
    EXPECT_EQ(package.FwRange(), "A100-A1ZZ");
    EXPECT_EQ(package.Vendor(), "NORDA");
    EXPECT_EQ(package.Note(), "RELEASE");
    EXPECT_EQ(package.Version(), "A1B3.");
    // The length is given because a string made from a literal that starts with a zero byte would
    // be empty.
    EXPECT_EQ(package.Field(package::kReservedOffset, 3), std::string(3, '\0'));
    EXPECT_EQ(package.ImageSize(), 524288u);
    EXPECT_TRUE(std::ranges::equal(package.Image(), image));
    EXPECT_FALSE(package.IsTemplate());
    EXPECT_EQ(space.form().ImageSize, 524288u);

    // What the operator saw: the two status texts, no message, the hourglass meanwhile.
    const auto& backend = space.window.backend;
    EXPECT_TRUE(backend.shown.empty());
    EXPECT_EQ(backend.statusCaptions,
              (std::vector<std::string>{"Building A1B3.BIN  Please wait... ",
                                        "Build A1B3.EXE complete!"}));
    EXPECT_EQ(backend.cursors,
              (std::vector<ui::Cursor>{ui::Cursor::Hourglass, ui::Cursor::Default}));
    EXPECT_TRUE(space.form().FlashButton.Enabled());

    // The bar runs from 0 to the program's length in steps of 1024 while the file is written:
    // one step per 1024 bytes copied, image size / 1024 for the image; then it is back at 0.
    const int length = static_cast<int>(templateBytes.size());
    // Rounds up, so a last piece of less than 1024 bytes counts as a whole step: 1024 gives 1 and
    // 1025 gives 2.
    const auto ceil1024 = [](std::size_t n) { return static_cast<int>((n + 1023) / 1024); };
    // The three terms are the template up to the key-word's end, the image, and the rest of the
    // template. The rest is a difference of two rounded positions, not a rounded length, and the
    // header between key-word and image adds no step. With a key-word ending at 5000, 137 header
    // bytes and a program of 532425 bytes, that is 5 + 512 + (520 - 518) = 519 steps.
    const int steps = ceil1024(keyWord + kKeyWordSize) + static_cast<int>(image.size() / 1024) +
                      ceil1024(templateBytes.size()) -
                      ceil1024(keyWord + kHeaderSize + image.size());
    const auto& progress = backend.progress;
    ASSERT_GE(progress.size(), 3u);
    EXPECT_NE(std::find(progress.begin(), progress.end(), ui::ProgressState{0, length, 0, 1024}),
              progress.end());
    // The peak tells where the bar got to, and the count of states above 0 tells whether it was
    // shown on the way there.
    int peak = 0, positions = 0;
    for (const auto& state : progress) {
        peak = std::max(peak, state.position);
        if (state.position > 0) ++positions;
    }
    // The rounding can carry the steps past the end, so the bar is capped at the length. 519 steps
    // reach 531456 and stay below a length of 532425. With a key-word ending at 5121 and a length
    // of 532500, 6 + 512 + 3 = 521 steps would reach 533504, and the length is taken instead.
    EXPECT_EQ(peak, std::min(length, steps * 1024));
    EXPECT_GT(positions, 10);  // it moved while writing, not in one jump
    EXPECT_EQ(progress.back().position, 0);

    // An executable like the program, and nothing else left in the directory.
    EXPECT_EQ(test::KeptPermissions(space.dir / "A1B3.EXE"),
              test::KeptPermissions(space.ProgramPath()));
    EXPECT_EQ(space.dir.Names(),
              (std::set<std::string>{"A1B3.BIN", "A1B3.EXE", "Fwpak", "Fwpak.INI"}));
}

// A build that takes no time shows the bar once, at its end, where the steps took it: the
// same place as a slow build's bar, without a paint for every piece written.
TEST(Builder, AQuickBuildShowsTheBarOnlyAtItsEnd) {
    BuildWorkspace space;
    space.WriteDatabase(sampledata::SampleDatabaseText());
    space.CopySampleImage("A1B3.BIN");
    space.Start();
    space.Choose(0, "A1B3.BIN");
    // The clock stands still, so no look at it finds the bar due again. This is the opposite of
    // the step of 100 used for the slow build.
    space.window.platform.clockStep = 0;
    space.Build();

    const std::size_t length = BuildWorkspace::TemplateBytes().size();
    const std::size_t keyWord = BuildWorkspace::TemplateKeyWordPosition();
    // The last argument is how far the output has been written. Passing the whole length gives the
    // step count at the end of the build.
    const auto steps = flasherfile::ProgressStepsAt(length, keyWord, 524288, length);
    const int top = static_cast<int>(std::min(length, steps * 1024));
    std::vector<int> positions;
    for (const auto& state : space.window.backend.progress) {
        // Runs of the same position are folded into one, so 0, 0, top, 0 becomes 0, top, 0. A
        // state recorded for a change of range or step size therefore does not count as a move of
        // the bar.
        if (positions.empty() || positions.back() != state.position) {
            positions.push_back(state.position);
        }
    }
    EXPECT_EQ(positions, (std::vector<int>{0, top, 0}));
    EXPECT_EQ(space.window.backend.statusCaptions.back(), "Build A1B3.EXE complete!");
}

TEST(Builder, AShortImageInSmallLettersAndLongTexts) {
    BuildWorkspace space;
    // The model has 30 letters, more than its field holds, the mask is in small letters and the
    // note is empty. The image name AB12 sorts behind A1ZZ, outside the entry's firmware range,
    // and the build still goes through.
    space.WriteDatabase(
        "[MODEL00]\nModel=" + std::string(30, 'M') +
        "\nInquiry=NORDA   CDW-4816X\nFW-Range=A100-A1ZZ\nBINMask=*.bin\nVendor=norda\nNote=\n");
    // 1000 bytes is neither a multiple of 1024 nor the full area, so the last piece is a partial
    // one and 523288 bytes of the area keep the template's content.
    const auto image = Pattern(1000, 3);
    space.WriteImage("ab12.bin", image);
    space.Start();
    space.Choose(0, "ab12.bin");
    ASSERT_TRUE(space.form().NewBuildFlashProgram());

    const std::size_t keyWord = BuildWorkspace::TemplateKeyWordPosition();
    const auto output = test::ReadBytes(space.dir / "ab12.EXE");
    ExpectOnlyThePackageChanged(output, BuildWorkspace::TemplateBytes(), keyWord, image.size());
    const auto package = RegionAt(output, keyWord);
    // The version is the first five characters of the file name in capitals, with the dot included
    // when the name has four letters. The output's name keeps the small letters, as the caption
    // below shows.
    EXPECT_EQ(package.Version(), "AB12.");
    // Cut from 30 letters to the 24 that the field holds, without a message and without running
    // into the inquiry next checked.
    EXPECT_EQ(package.Model(), std::string(24, 'M'));
    EXPECT_EQ(package.Inquiry(), "NORDA   CDW-4816X       ");
    EXPECT_EQ(package.Vendor(), "norda");  // as read; the flasher upper-cases it when shown
    EXPECT_EQ(package.Note(), "");
    EXPECT_EQ(package.ImageSize(), 1000u);
    EXPECT_TRUE(std::ranges::equal(package.Image(), image));
    EXPECT_EQ(space.window.backend.statusCaptions.back(), "Build ab12.EXE complete!");
}

TEST(Builder, AnEmptyImageLeavesATemplate) {
    BuildWorkspace space;
    space.WriteDatabase(sampledata::SampleDatabaseText());
    space.WriteImage("A1E0.BIN", {});
    space.Start();
    space.Choose(0, "A1E0.BIN");
    ASSERT_TRUE(space.form().NewBuildFlashProgram());

    const std::size_t keyWord = BuildWorkspace::TemplateKeyWordPosition();
    const auto output = test::ReadBytes(space.dir / "A1E0.EXE");
    // With an image size of 0 the whole image area must still equal the template; only the header
    // may differ.
    ExpectOnlyThePackageChanged(output, BuildWorkspace::TemplateBytes(), keyWord, 0);
    const auto package = RegionAt(output, keyWord);
    EXPECT_EQ(package.ImageSize(), 0u);
    // The header was filled from the chosen model, yet a package without image bytes still reads
    // as a template.
    EXPECT_TRUE(package.IsTemplate());

    // Started, that program is a template again.
    test::FormFixture again;
    // The second form is handed the new file's bytes from the key-word on, while its program path
    // stays that of the workspace. What decides the mode is thus the package passed to Start, not
    // the file at that path.
    again.platform.executablePath = space.ProgramPath();
    again.platform.currentDirectory = space.dir.Path();
    EXPECT_EQ(again.Start({output.begin() + static_cast<long>(keyWord), output.end()}).TemplateMode,
              1);
}

TEST(Builder, FindsAKeyWordBehindItsOwnFirstByte) {
    BuildWorkspace space;
    // The program's bytes before its key-word: a partial copy of the key-word, then its first
    // byte again.
    auto patched = BuildWorkspace::TemplateBytes();
    const std::size_t keyWord = BuildWorkspace::TemplateKeyWordPosition();
    const auto key = BuildWorkspace::KeyWord();
    // The patch below writes up to 15 bytes before the key-word, so there must be room for it.
    ASSERT_GE(keyWord, kKeyWordSize);
    // Everything but the key-word's last byte goes in front of the real one. The distance of 15
    // fits a key-word of 16 bytes, so the copy ends right where the real key-word begins.
    std::copy(key.begin(), key.end() - 1, patched.begin() + static_cast<long>(keyWord - 15));
    // This replaces the last byte of the partial copy. A search that matches it as a first byte
    // then meets the real first byte where it expects the second. It must try that same byte again
    // as a new start, or it passes over the real key-word.
    patched[keyWord - 1] = key[0];
    // The running program is the template of its own builds, so the patched bytes have to be in
    // place at its path before the build.
    test::WriteBytes(space.ProgramPath(), patched);

    space.WriteDatabase(sampledata::SampleDatabaseText());
    space.CopySampleImage("B5A2.BIN");
    space.Start();
    space.Choose(1, "B5A2.BIN");
    ASSERT_TRUE(space.form().NewBuildFlashProgram());

    const auto output = test::ReadBytes(space.dir / "B5A2.EXE");
    // Compared with the patched bytes, not the untouched template: the decoy in front of the
    // key-word has to be carried over as it is.
    ExpectOnlyThePackageChanged(output, patched, keyWord, 524288);
    EXPECT_EQ(RegionAt(output, keyWord).Model(), "CDW-5224");
}

TEST(Builder, BuildingTwiceWritesTheLargerSecondImageWhole) {
    BuildWorkspace space;
    space.WriteDatabase(sampledata::SampleDatabaseText());
    space.WriteImage("A1B3.BIN", Pattern(1000, 9));
    space.CopySampleImage("A1C5.BIN");
    // The output is named after the first four characters of the image's name, so A1B3X.BIN leads
    // to A1B3.EXE again. The version takes five characters, and so tells the second build from the
    // first.
    std::filesystem::copy_file(space.dir / "A1C5.BIN", space.dir / "A1B3X.BIN");
    space.Start();

    space.Choose(0, "A1B3.BIN");
    space.Build();
    space.Choose(0, "A1B3X.BIN");  // the same output name, A1B3.EXE
    space.Build();

    const std::size_t keyWord = BuildWorkspace::TemplateKeyWordPosition();
    const auto image = BuildWorkspace::SampleImage("A1C5.BIN");
    const auto output = test::ReadBytes(space.dir / "A1B3.EXE");
    ExpectOnlyThePackageChanged(output, BuildWorkspace::TemplateBytes(), keyWord, image.size());
    const auto package = RegionAt(output, keyWord);
    EXPECT_EQ(package.Version(), "A1B3X");
    // A size or buffer kept from the first build would cut this image at 1000 bytes.
    EXPECT_EQ(package.ImageSize(), image.size());
    EXPECT_TRUE(std::ranges::equal(package.Image(), image));
    EXPECT_EQ(space.window.backend.statusCaptions.back(), "Build A1B3.EXE complete!");
    // Replacing a flasher of the same name brings up no message or question.
    EXPECT_TRUE(space.window.backend.shown.empty());
}

// Every failure shows its message, keeps the building text, and leaves the directory as it
// was: nothing new, and a good flasher of the same name untouched.
TEST(Builder, FailuresLeaveTheDirectoryAsItWas) {
    struct Case {
        const char* what;
        std::function<void(BuildWorkspace&)> before;  // before start-up
        std::function<void(BuildWorkspace&)> after;   // after the file was chosen
        // Worked out from the workspace when the case runs, because one message holds the
        // program's full path, which differs from one scratch directory to the next.
        std::function<std::string(BuildWorkspace&)> message;
    };
    const auto nothing = [](BuildWorkspace&) {};
    // The text is captured by value: the returned function is called long after this parameter is
    // gone.
    const auto text = [](std::string message) {
        return [message](BuildWorkspace&) { return message; };
    };
    const std::size_t keyWord = BuildWorkspace::TemplateKeyWordPosition();
    const Case cases[] = {
        {"output name is a directory",
         [](BuildWorkspace& s) {
             // The loop has already put a good flasher under this name, and a directory cannot be
             // created while that file is there.
             std::filesystem::remove(s.dir / "A1B3.EXE");
             std::filesystem::create_directory(s.dir / "A1B3.EXE");
         },
         nothing, text("Create A1B3.EXE Fail")},
        {"image longer than the image area",
         [](BuildWorkspace& s) { s.WriteImage("A1B3.BIN", Pattern(600000, 1)); }, nothing,
         text("Building fail: A1B3.BIN is 600000 bytes long, longer than the image area of "
              "524288 bytes")},
        {"no key-word in the program",
         [keyWord](BuildWorkspace& s) {
             auto bytes = BuildWorkspace::TemplateBytes();
             // One changed bit in the fourth byte is enough: a key-word that matches in all its
             // other bytes does not count as found.
             bytes[keyWord + 3] ^= 0x20;
             test::WriteBytes(s.ProgramPath(), bytes);
         },
         nothing, text("Building fail: not found key-word in Fwpak")},
        {"image runs past the program's end",
         [keyWord](BuildWorkspace& s) {
             auto bytes = BuildWorkspace::TemplateBytes();
             // The key-word and header stay whole but just 100 bytes of the image area remain, so
             // the 524288-byte image cannot fit. The key-word is found, hence a different message
             // from the case above.
             bytes.resize(keyWord + kHeaderSize + 100);
             test::WriteBytes(s.ProgramPath(), bytes);
         },
         nothing, text("Building fail: some problem in Fwpak")},
        {"image file gone", nothing,
         [](BuildWorkspace& s) { std::filesystem::remove(s.dir / "A1B3.BIN"); },
         text("Open A1B3.BIN fail!")},
        {"program file gone", nothing,
         [](BuildWorkspace& s) { std::filesystem::remove(s.ProgramPath()); },
         [](BuildWorkspace& s) { return "Open " + s.ProgramPath().string() + " fail!"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildWorkspace space;
        space.WriteDatabase(sampledata::SampleDatabaseText());
        space.CopySampleImage("A1B3.BIN");
        test::WriteText(space.dir / "A1B3.EXE", "a good flasher");
        c.before(space);
        space.Start();
        space.Choose(0, "A1B3.BIN");
        c.after(space);
        // Taken after the second hook, so a file that the case itself removed is not counted as a
        // change made by the build.
        const auto names = space.dir.Names();

        EXPECT_FALSE(space.form().NewBuildFlashProgram());
        const auto& backend = space.window.backend;
        // An ASSERT, since the next lines read the first entry and would run past an empty list.
        ASSERT_EQ(backend.shown.size(), 1u);
        EXPECT_TRUE(backend.shown[0].plain);
        EXPECT_EQ(backend.shown[0].text, c.message(space));
        EXPECT_EQ(backend.statusCaptions,
                  (std::vector<std::string>{"Building A1B3.BIN  Please wait... "}));
        EXPECT_EQ(space.dir.Names(), names);
        // In the first case this name is a directory and has no content to compare. In the others
        // the good flasher must be intact byte for byte.
        if (std::filesystem::is_regular_file(space.dir / "A1B3.EXE")) {
            const auto kept = test::ReadBytes(space.dir / "A1B3.EXE");
            EXPECT_EQ(std::string(kept.begin(), kept.end()), "a good flasher");
        }
        // The window stays ready for another try.
        EXPECT_TRUE(space.form().FlashButton.Enabled());
    }
}

TEST(Builder, AReadOnlyOutputFileIsNotReplaced) {
    BuildWorkspace space;
    test::WriteText(space.dir / "A1B3.EXE", "a good flasher");
    std::filesystem::permissions(space.dir / "A1B3.EXE", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
    // Permission bits do not bind a privileged user, so the file is really opened to find out.
    // Append mode is used because a plain output stream would empty the file if the open
    // succeeded.
    if (std::ofstream(space.dir / "A1B3.EXE", std::ios::app).is_open()) {
        GTEST_SKIP() << "this user may write read-only files";
    }
    space.WriteDatabase(sampledata::SampleDatabaseText());
    space.CopySampleImage("A1B3.BIN");
    space.Start();
    space.Choose(0, "A1B3.BIN");
    const auto names = space.dir.Names();
    EXPECT_FALSE(space.form().NewBuildFlashProgram());
    EXPECT_EQ(space.window.backend.Texts(), (std::vector<std::string>{"Create A1B3.EXE Fail"}));
    // On POSIX systems a rename over a file asks for write access to the directory, not to the
    // file. A builder that relied on the rename alone would therefore replace this one, and the
    // file's own mode has to be respected separately.
    EXPECT_EQ(space.dir.Names(), names);
}

// The same build without a window, as the command line runs it; a write that cannot be
// completed is reported, and the directory keeps no part of it.
TEST(Builder, BuildFlasherFileReportsAWriteThatCannotBeCompleted) {
    // Uses the progress calls as a way into the middle of a build: the output name is free when
    // the build starts and is taken by a directory once the first steps are reported.
    class MakeTheNameADirectory : public flasherfile::FlasherBuildProgress {
      public:
        explicit MakeTheNameADirectory(std::filesystem::path target) : target_(std::move(target)) {}
        void Begin(std::size_t) override {}
        void StepsMade(std::size_t) override {
            // Steps are reported repeatedly, and the directory is to be made at the first report
            // alone.
            if (std::filesystem::exists(target_)) return;
            std::filesystem::create_directory(target_);
            // The file inside keeps a plain remove from clearing the directory out of the way, as
            // that works on empty directories only.
            test::WriteText(target_ / "inside", "x");
        }

      private:
        std::filesystem::path target_;
    };
    test::ScratchDirectory dir;
    test::WriteBytes(dir / "B5A2.BIN", BuildWorkspace::SampleImage("B5A2.BIN"));
    const auto model = flasherfile::NormalisedForPackage(
        {"CDW-5224", "NORDA   CDW-5224", "---------", "B5*.BIN", "NORDA", "FLASH-ALL"});
    const auto key = BuildWorkspace::KeyWord();
    flasherfile::FlasherBuildRequest request{FWPAK_TEMPLATE_EXECUTABLE, key, model,
                                             dir / "B5A2.BIN", dir.Path()};

    MakeTheNameADirectory progress(dir / "B5A2.EXE");
    const auto failed = flasherfile::BuildFlasherFile(request, &progress);
    EXPECT_FALSE(failed.complete);
    EXPECT_EQ(failed.message, "Write B5A2.EXE Fail");
    // B5A2.EXE in this list is the directory made by the progress object. Any partly written file
    // under another name would show up as a third entry.
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"B5A2.BIN", "B5A2.EXE"}));

    // The directory is not empty, so remove_all is needed. If it stayed, the second build from the
    // same request would find its output name taken.
    std::filesystem::remove_all(dir / "B5A2.EXE");
    const auto built = flasherfile::BuildFlasherFile(request, nullptr);
    ASSERT_TRUE(built.complete) << built.message;
    EXPECT_EQ(built.outputPath, dir / "B5A2.EXE");
    EXPECT_EQ(built.imageSize, 524288u);
    const auto output = test::ReadBytes(dir / "B5A2.EXE");
    ExpectOnlyThePackageChanged(output, BuildWorkspace::TemplateBytes(),
                                BuildWorkspace::TemplateKeyWordPosition(), 524288);
    const auto package = RegionAt(output, BuildWorkspace::TemplateKeyWordPosition());
    EXPECT_EQ(package.Note(), "FLASH-ALL");
    // Told nobody, the builder writes the header and the image over a whole copy: the same bytes.
    EXPECT_TRUE(std::ranges::equal(package.Image(), BuildWorkspace::SampleImage("B5A2.BIN")));
    EXPECT_FALSE(package.IsTemplate());
}

// With checks, each refusal is told by its kind, the first in the checks' order when a request
// has several faults, before anything is written or announced.
TEST(Builder, ARequestWithChecksIsRefusedByKindBeforeAnythingIsWritten) {
    using enum flasherfile::FlasherBuildRefusal;
    test::ScratchDirectory dir;
    const auto image = BuildWorkspace::SampleImage("B5A2.BIN");
    test::WriteBytes(dir / "B5A2.BIN", image);
    test::WriteBytes(dir / "B5A2.TXT", Pattern(1000, 3));
    test::WriteBytes(dir / "B5LONG.BIN", Pattern(600000, 2));
    std::filesystem::create_directory(dir / "B5DIR.BIN");
    std::filesystem::create_directory(dir / "out");
    const auto key = BuildWorkspace::KeyWord();
    {
        // Builds a real flasher, to be offered as a template further down. It is then moved out of
        // the output directory, which has to be empty for the checks in the loop. The model is
        // left empty: carrying an image is what makes it a flasher.
        flasherfile::FlasherBuildRequest built{
            FWPAK_TEMPLATE_EXECUTABLE, key, {}, dir / "B5A2.BIN", dir / "out"};
        ASSERT_TRUE(flasherfile::BuildFlasherFile(built, nullptr).complete);
        std::filesystem::rename(dir / "out" / "B5A2.EXE", dir / "Flasher");
    }
    const std::filesystem::path real = FWPAK_TEMPLATE_EXECUTABLE;
    // Several rows have more than one fault, and the expected kind shows the order of the checks.
    // A missing image wins over a missing output directory, that wins over a missing template, and
    // a missing template wins over a name outside the mask.
    const struct {
        const char* what;
        std::filesystem::path image, output, program;
        flasherfile::FlasherBuildRefusal refusal;
    } cases[] = {
        {"no image (nor a name that fits)", dir / "A1XX.BIN", dir / "none", real, ImageMissing},
        {"a directory for the image", dir / "B5DIR.BIN", dir / "none", real, ImageNotAFile},
        {"no output directory", dir / "B5A2.BIN", dir / "none", dir / "none", OutputNotADirectory},
        {"no template", dir / "B5A2.TXT", dir / "out", dir / "none", TemplateUnreadable},
        {"a flasher for the template", dir / "B5A2.BIN", dir / "out", dir / "Flasher",
         TemplateIsAFlasher},
        {"an image for the template", dir / "B5A2.BIN", dir / "out", dir / "B5A2.BIN",
         TemplateWithoutKeyWord},
        {"a name outside the mask", dir / "B5A2.TXT", dir / "out", real, ImageNameOutsideMask},
        {"an image longer than the area", dir / "B5LONG.BIN", dir / "out", real, ImageNotAreaSize},
    };
    // Shared by all cases and not reset between them, so it has to stay false through every
    // refusal and turns true in the final build.
    bool passed = false;
    flasherfile::FlasherBuildChecks checks;
    // Accepts names ending in capital .BIN, which leaves B5A2.TXT as the one image here that fails
    // the mask.
    checks.imageNameFits = [](std::string_view name) { return name.ends_with(".BIN"); };
    checks.passed = [&passed] { passed = true; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The request holds a pointer to the checks, so they must outlive the call. Leaving the
        // pointer out gives a build without these refusals, as in the block above.
        flasherfile::FlasherBuildRequest request{c.program, key, {}, c.image, c.output, &checks};
        const auto outcome = flasherfile::BuildFlasherFile(request, nullptr);
        EXPECT_EQ(outcome.refusal, c.refusal);
        EXPECT_FALSE(outcome.complete);
        // A refusal is told by its kind, and the message stays empty. The caller chooses the
        // wording, with the reason and the image's size as the details to go with it.
        EXPECT_EQ(outcome.message, "");
        EXPECT_FALSE(passed);
        EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
        if (c.refusal == TemplateUnreadable) {
            // The path is followed by the system's own error text, here the POSIX wording for a
            // file that does not exist.
            EXPECT_EQ(outcome.reason, (dir / "none").string() + ": No such file or directory");
        }
        if (c.refusal == ImageNotAreaSize) {
            EXPECT_EQ(outcome.imageFileSize, 600000u);
        }
    }

    // Every check passed: told once, then built as without checks.
    flasherfile::FlasherBuildRequest request{real, key, {}, dir / "B5A2.BIN", dir / "out", &checks};
    const auto built = flasherfile::BuildFlasherFile(request, nullptr);
    EXPECT_TRUE(passed);
    ASSERT_TRUE(built.complete) << built.message;
    EXPECT_EQ(built.refusal, None);
    EXPECT_EQ(built.outputPath, dir / "out" / "B5A2.EXE");
}

}  // namespace
}  // namespace fwpak::app
