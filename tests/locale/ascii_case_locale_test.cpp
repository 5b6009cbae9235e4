// Case-insensitive matches under a Turkish locale (tr_TR.UTF-8, made by make-turkish-locale.sh
// and found through LOCPATH). There the C library's toupper leaves 'i' and tolower leaves 'I' as
// they are, so a match through them would lose "Inquiry" = "inquiry" and "A1*.BIN" = "a1b3.bin".
// Every match of the program's texts is an ASCII one and must not notice the locale.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <locale>
#include <string>

#include "app/flasherfile/IniFile.h"
#include "cli/CliRunner.h"
#include "common/AsciiCase.h"
#include "ui/FileMask.h"

namespace fwpak::test {
namespace {

constexpr const char* kTurkish = "tr_TR.UTF-8";

// Switches the whole process (C library and C++ global locale) to Turkish for one test, as the
// window programs do with the user's locale, and back to "C" after.
class TurkishLocale : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::setlocale(LC_ALL, kTurkish) == nullptr) {
            const char* path = std::getenv("LOCPATH");
            GTEST_SKIP() << "the locale " << kTurkish
                         << " is not available (LOCPATH=" << (path != nullptr ? path : "unset")
                         << "); make it with tests/locale/make-turkish-locale.sh";
        }
        std::locale::global(std::locale(kTurkish));
        // The locale is really the one that breaks a C library match. The answers pass through
        // volatile so the compiler cannot fold them with what it knows of the "C" locale.
        volatile int upperI = std::toupper('i');
        volatile int lowerI = std::tolower('I');
        ASSERT_EQ(upperI, 'i');
        ASSERT_EQ(lowerI, 'I');
    }
    void TearDown() override {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
    }
};

TEST_F(TurkishLocale, TextsMatchWithoutCaseAsInAscii) {
    EXPECT_TRUE(text::EqualIgnoringCase("Inquiry", "INQUIRY"));
    EXPECT_TRUE(text::EqualIgnoringCase("Inquiry", "inquiry"));
    EXPECT_TRUE(text::EqualIgnoringCase("i100", "I100"));
    EXPECT_FALSE(text::EqualIgnoringCase("I100", "J100"));
    EXPECT_EQ(text::UpperCase("Nordic a1b3"), "NORDIC A1B3");
    // Bytes beyond ASCII keep their case: they are no letters of the program's texts.
    EXPECT_EQ(text::UpperCase("\xC4\xB1\xC3\xA9"), "\xC4\xB1\xC3\xA9");
}

TEST_F(TurkishLocale, FileMasksMatchWithoutCase) {
    EXPECT_TRUE(ui::MatchesMask("a1b3.bin", "A1*.BIN"));
    EXPECT_TRUE(ui::MatchesMask("A1B3.BIN", "a1*.bin;b5*.bin"));
    EXPECT_TRUE(ui::MatchesPattern("firmware.bin", "FIRMWARE.BIN"));
    EXPECT_FALSE(ui::MatchesMask("a2b3.bin", "A1*.BIN"));
}

TEST_F(TurkishLocale, DatabaseKeysAndSectionsMatchWithoutCase) {
    const app::flasherfile::IniFile ini(
        "[model00]\ninquiry=NORDA   CDW-4816\nbinmask=A1*.BIN\nfw-range=A100-A199\n"
        "[MODEL01]\nINQUIRY=NORDA   CDW-5224\n");
    EXPECT_EQ(ini.ReadString("MODEL00", "Inquiry", "FAIL"), "NORDA   CDW-4816");
    EXPECT_EQ(ini.ReadString("MODEL00", "BINMask", "FAIL"), "A1*.BIN");
    EXPECT_EQ(ini.ReadString("Model00", "FW-Range", "FAIL"), "A100-A199");
    EXPECT_EQ(ini.ReadString("model01", "inquiry", "FAIL"), "NORDA   CDW-5224");
}

// fwpak-cli run under the Turkish locale: a database with lower-case sections and keys is read,
// its mask takes a lower-case image name, and the flasher upper-cases the vendor as ASCII.
TEST(TurkishLocaleCli, LowerCaseDatabaseBuildsAFlasher) {
    if (std::getenv("LOCPATH") == nullptr) GTEST_SKIP() << "LOCPATH is not set";
    ::setenv("LC_ALL", kTurkish, 1);
    CliRunner cli;
    cli.WriteFile("lower.ini",
                  "[model00]\nmodel=CDW-4816\ninquiry=NORDA   CDW-4816\nfw-range=A100-A199\n"
                  "binmask=A1*.BIN\nvendor=Nordic\nnote=\n");
    cli.WriteFile("a1b3.bin", std::string(524288, '\x5A'));
    const auto models = cli.Run({"models", "lower.ini"});
    ::unsetenv("LC_ALL");
    EXPECT_EQ(models.exitCode, 0) << models.out << models.err;
    EXPECT_EQ(models.out, "0  A100-A199 NORDA   CDW-4816\n");

    ::setenv("LC_ALL", kTurkish, 1);
    const auto build = cli.Run({"build", "--db", "lower.ini", "--model", "0", "--image", "a1b3.bin",
                                "--template", FWPAK_TEMPLATE_PROGRAM});
    cli.WriteFile("machine.json", R"({"drives": [{"vendor": "NORDA", "product": "CDW-4816",
                                      "revision": "A150"}]})");
    const auto flash = cli.Run({"flash", "a1b3.EXE", "--sim", "machine.json", "--yes"});
    ::unsetenv("LC_ALL");
    EXPECT_EQ(build.exitCode, 0) << build.out << build.err;
    EXPECT_NE(flash.err.find("This flash utility only supports NORDIC CDW-4816"), std::string::npos)
        << flash.err;
}

}  // namespace
}  // namespace fwpak::test
