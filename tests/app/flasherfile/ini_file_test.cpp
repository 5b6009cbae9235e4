// The INI rules of the model database, read by the portable reader and, where the system has
// one, by the system's private-profile service.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/flasherfile/IniFile.h"
#include "platform/NativePlatform.h"
#include "support/ScratchDirectory.h"

namespace fwpak::app::flasherfile {
namespace {

struct ProfileCase {
    const char* what;
    std::string text;
    const char* section;
    const char* key;
    std::string expected;
    // Where the system's service answers otherwise, its answer (which the program keeps there).
    std::optional<std::string> systemAnswer = std::nullopt;
};

std::vector<ProfileCase> ProfileRuleCases() {
    return {
        {"names without regard to case", "[model00]\nMODEL=CDW\n", "MODEL00", "Model", "CDW"},
        {"blanks around name and value", "  [S]  \n  Key  =  a value  \t\n", "S", "Key", "a value"},
        {"double quotes removed, inner blanks kept", "[S]\nKey=\"  NORDA  \"\n", "S", "Key",
         "  NORDA  "},
        {"single quotes removed", "[S]\nKey='x'\n", "S", "Key", "x"},
        {"one pair only", "[S]\nKey=\"\"x\"\"\n", "S", "Key", "\"x\""},
        {"unmatched quotes kept", "[S]\nKey=\"x'\n", "S", "Key", "\"x'"},
        {"a lone quote kept", "[S]\nKey=\"\n", "S", "Key", "\""},
        {"';' is part of the value", "[S]\nBINMask=A1*.BIN;B5*.BIN ; old\n", "S", "BINMask",
         "A1*.BIN;B5*.BIN ; old"},
        {"'=' inside the value", "[S]\nKey=a=b\n", "S", "Key", "a=b"},
        {"empty value", "[S]\nKey=\nOther=1\n", "S", "Key", ""},
        {"CR LF line ends", "[S]\r\nKey=v\r\nNext=w\r\n", "S", "Next", "w"},
        {"no line end at the end", "[S]\nKey=last", "S", "Key", "last"},
        {"first matching key", "[S]\nKey=1\nkey=2\n", "S", "KEY", "1"},
        {"first matching section only", "[S]\nA=1\n[T]\n[s]\nA=2\nB=3\n", "S", "B", "FAIL"},
        {"missing key", "[S]\nKey=v\n", "S", "Other", "FAIL"},
        {"missing section", "[S]\nKey=v\n", "T", "Key", "FAIL"},
        {"keys before any section belong to none", "Key=v\n[S]\n", "S", "Key", "FAIL"},
        // Wine's service takes the line as the key without a value, which reads as missing.
        {"a line without '=' is no key", "[S]\nKey\nKey=v\n", "S", "Key", "v", "FAIL"},
        {"a broken section line starts no section", "[S]\n[T\nKey=v\n", "S", "Key", "v"},
        {"value cut to 2047 characters", "[S]\nKey=" + std::string(3000, 'x') + "\n", "S", "Key",
         std::string(2047, 'x')},
    };
}

TEST(IniFile, ReadsValuesByThePrivateProfileRules) {
    for (const auto& c : ProfileRuleCases()) {
        EXPECT_EQ(IniFile(c.text).ReadString(c.section, c.key, "FAIL"), c.expected) << c.what;
    }
}

// The same table through the system's service, from a file as the program reads it.
TEST(SystemProfileService, ReadsTheRulesTable) {
    const auto system = platform::MakeNativePlatform();
    test::ScratchDirectory dir;
    int index = 0;
    for (const auto& c : ProfileRuleCases()) {
        const auto path = dir / ("case" + std::to_string(index++) + ".ini");
        test::WriteText(path, c.text);
        const auto file = system->OpenProfileFile(path);
        if (!file) GTEST_SKIP() << "this system has no private-profile service";
        EXPECT_EQ(file->ReadString(c.section, c.key, "FAIL"), c.systemAnswer.value_or(c.expected))
            << c.what;
    }
}

TEST(IniFile, LoadsOnlyAReadableFile) {
    test::ScratchDirectory dir;
    test::WriteText(dir / "a.ini", "[S]\nKey=v\n");
    const auto loaded = IniFile::Load(dir / "a.ini");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->ReadString("s", "key", "FAIL"), "v");

    EXPECT_FALSE(IniFile::Load(dir / "missing.ini").has_value());
    EXPECT_FALSE(IniFile::Load(dir.Path()).has_value());  // a directory
}

}  // namespace
}  // namespace fwpak::app::flasherfile
