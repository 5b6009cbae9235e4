// Folder and image names in the ANSI code page, under Wine: the template mode lists, builds,
// names and shows them as the code page gives them (the bytes the system's A functions use).
// Wine takes the process's ANSI code page from LC_ALL: the run names the code page it expects
// in FWPAK_EXPECTED_ACP, and the rows of the other code pages wait for their own run.
#include <gtest/gtest.h>
#include <windows.h>
#undef SetCurrentDirectory  // the system macro would rename the platform member

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "package/PackageLayout.h"
#include "package/PackageView.h"
#include "platform/PathText.h"
#include "platform/windows/WindowsPlatform.h"
#include "support/FormFixture.h"
#include "support/Packages.h"
#include "support/ScratchDirectory.h"

namespace fwpak {
namespace {

namespace fs = std::filesystem;

struct NameCase {
    const char* what;
    UINT codePage;          // 0: every code page
    const wchar_t* folder;  // as the file system keeps it
    const wchar_t* image;
    std::string folderText;  // the code page's bytes
    std::string imageText;
    std::string version;      // the first five, in the code page's capitals
    std::string flasherText;  // "%4.4s.EXE"
    const wchar_t* flasher;
};

// The byte sequences are the code pages' own: cp1252 for the Latin letters, Big5 (cp950) for
// the Chinese ones. 0x5C, the backslash, is the second byte of the first letter of "功能"; the
// second byte of "軟" is 'n', which an ASCII rule would capitalise into another letter.
const NameCase kCases[] = {
    {"ASCII", 0, L"Images", L"a1b3.bin", "Images", "a1b3.bin", "A1B3.", "a1b3.EXE", L"a1b3.EXE"},
    {"Latin-1", 1252, L"Pr\u00FCf", L"\u00E41b3.bin",
     "Pr\xFC"
     "f",
     "\xE4"
     "1b3.bin",
     "\xC4"
     "1B3.",
     "\xE4"
     "1b3.EXE",
     L"\u00E41b3.EXE"},
    {"Big5", 950, L"\u529F\u80FD", L"\u8EDF\u9AD4a1.bin", "\xA5\x5C\xAF\xE0",
     "\xB3\x6E\xC5\xE9"
     "a1.bin",
     "\xB3\x6E\xC5\xE9"
     "A",
     "\xB3\x6E\xC5\xE9.EXE", L"\u8EDF\u9AD4.EXE"},
};

// One model whose mask takes every image.
constexpr const char* kDatabase =
    "[MODEL00]\nModel=CDW-4816\nInquiry=NORDA   CDW-4816\nFW-Range=A100-A1ZZ\n"
    "BINMask=*.BIN\nVendor=NORDA\nNote=RELEASE\n\n";

UINT ExpectedCodePage() {
    const char* expected = std::getenv("FWPAK_EXPECTED_ACP");
    return expected == nullptr ? 0 : static_cast<UINT>(std::strtoul(expected, nullptr, 10));
}

TEST(AnsiPathsWineTest, TheRunHasTheCodePageItAskedFor) {
    const UINT expected = ExpectedCodePage();
    ASSERT_NE(expected, 0u) << "FWPAK_EXPECTED_ACP names the code page of this run";
    EXPECT_EQ(GetACP(), expected);
}

TEST(AnsiPathsWineTest, FoldersAndImagesAreListedBuiltNamedAndShownInTheCodePage) {
    const UINT codePage = GetACP();
    int ran = 0;
    for (const NameCase& c : kCases) {
        if (c.codePage != 0 && c.codePage != codePage) continue;
        SCOPED_TRACE(c.what);
        ++ran;
        test::ScratchDirectory scratch;
        const std::string root = scratch.Path().string();
        ASSERT_TRUE(std::all_of(root.begin(), root.end(), [](char ch) {
            return static_cast<unsigned char>(ch) < 0x80;
        })) << root;
        const fs::path folder = scratch.Path() / c.folder;
        ASSERT_TRUE(fs::create_directory(folder));
        const std::string folderText = root + "\\" + c.folderText;

        // The paths and their text, both ways.
        EXPECT_EQ(platform::PathToText(folder), folderText);
        EXPECT_EQ(platform::PathFromText(folderText), folder);
        EXPECT_EQ(platform::UpperCaseText(std::string(c.imageText, 0, 5)), c.version);

        // The system's current directory, set and read back as the window does.
        platform::windows::WindowsPlatform system;
        const fs::path before = system.CurrentDirectory();
        ASSERT_TRUE(system.SetCurrentDirectory(folder));
        EXPECT_EQ(platform::PathToText(system.CurrentDirectory()), folderText);
        ASSERT_TRUE(system.SetCurrentDirectory(before));

        // A missing database: its path in the message, as the code page gives it.
        {
            test::FormFixture window;
            window.platform.executablePath = folder / L"Fwpak.exe";
            window.platform.currentDirectory = folder;
            window.Start(test::TemplateRegion());
            ASSERT_EQ(window.backend.shown.size(), 1u);
            EXPECT_EQ(window.backend.shown[0].text, "Can't load " + folderText + "\\Fwpak.INI");
        }

        // The template program, its database and an image in the folder; the build.
        fs::copy_file(FWPAK_TEMPLATE_EXECUTABLE, folder / L"Fwpak.exe");
        test::WriteText(folder / L"Fwpak.INI", kDatabase);
        const std::vector<uint8_t> image(4096, 0x5A);
        test::WriteBytes(folder / c.image, image);

        test::FormFixture window;
        window.platform.executablePath = folder / L"Fwpak.exe";
        window.platform.currentDirectory = folder;
        auto& form = window.Start(test::TemplateRegion());
        EXPECT_TRUE(window.backend.shown.empty());
        EXPECT_EQ(form.ListDirectory, folderText);
        ASSERT_EQ(form.FileListBox1.Items(), std::vector<std::string>{c.imageText});
        form.FileListBox1.UserClick(0);
        EXPECT_EQ(form.FileListBox1.FileName(), folderText + "\\" + c.imageText);
        EXPECT_EQ(form.BinFileName, c.imageText);
        ASSERT_TRUE(form.FlashButton.Enabled());
        form.FlashButton.UserClick();

        EXPECT_TRUE(window.backend.shown.empty());
        EXPECT_EQ(window.backend.statusCaptions,
                  (std::vector<std::string>{"Building " + c.imageText + "  Please wait... ",
                                            "Build " + c.flasherText + " complete!"}));
        const fs::path flasher = folder / c.flasher;
        ASSERT_TRUE(fs::is_regular_file(flasher));
        const std::vector<uint8_t> built = test::ReadBytes(flasher);
        const auto& keyWord = test::TemplateRegion();
        const auto at = std::search(built.begin(), built.end(), keyWord.begin(),
                                    keyWord.begin() + package::kKeyWordSize);
        ASSERT_NE(at, built.end());
        const std::span<const uint8_t> region =
            std::span<const uint8_t>(built).subspan(static_cast<std::size_t>(at - built.begin()));
        const package::PackageView package(region);
        EXPECT_EQ(package.Version(), c.version);
        EXPECT_EQ(package.ImageSize(), image.size());
        EXPECT_FALSE(fs::exists(folder / (std::wstring(c.flasher) + L".part")));
    }
    EXPECT_GE(ran, 2) << "the ASCII row and the row of code page " << codePage;
}

}  // namespace
}  // namespace fwpak
