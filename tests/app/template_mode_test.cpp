// Template mode: the model database, the drop-down, the file list and the Build button.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Main.h"
#include "app/flasherfile/IniFile.h"
#include "app/flasherfile/ModelDatabase.h"
#include "platform/NativePlatform.h"
#include "sampledata/SampleData.h"
#include "support/FormFixture.h"
#include "support/Packages.h"
#include "support/ScratchDirectory.h"

namespace fwpak::app {
namespace {

// A model section with all six keys; `changes` replaces values, an empty optional drops a key.
std::string Section(int index, std::map<std::string, std::optional<std::string>> changes = {}) {
    const std::string id = std::to_string(index);
    std::vector<std::pair<std::string, std::optional<std::string>>> keys = {
        {"Model", "MODEL-" + id},  {"Inquiry", "VENDOR  PRODUCT-" + id},
        {"FW-Range", "A100-A199"}, {"BINMask", "M" + id + "*.BIN"},
        {"Vendor", "VENDOR"},      {"Note", "NOTE-" + id},
    };
    std::string text = "[" + flasherfile::ModelSectionName(index) + "]\n";
    for (auto& [key, value] : keys) {
        // Each key has three outcomes: without a change the default stays; a string, even an empty
        // one, becomes the value; nullopt leaves the line out. Section(1, {{"BINMask",
        // std::nullopt}}) thus writes [MODEL01] with five keys. A changed name that is none of the
        // six has no effect.
        if (const auto change = changes.find(key); change != changes.end()) value = change->second;
        if (value) text += key + "=" + *value + "\n";
    }
    return text + "\n";
}

// Puts a window beside a scratch directory. Tests that need more windows place them with
// PlaceBeside, so that they look for the same Fwpak.INI.
class TemplateModeTest : public ::testing::Test {
  protected:
    TemplateModeTest() { PlaceBeside(window); }

    // The program "Fwpak" in the scratch directory, which is also the current directory.
    void PlaceBeside(test::FormFixture& window) {
        window.platform.executablePath = dir / "Fwpak";
        window.platform.currentDirectory = dir.Path();
    }

    // Writes the database before starting, because start-up reads it. Tests of a missing or
    // specially read database call window.Start themselves.
    TFlashForm& Start(std::string_view database) {
        test::WriteText(dir / "Fwpak.INI", database);
        return window.Start(test::TemplateRegion());
    }
    void Touch(std::string_view name) { test::WriteText(dir / name, "image"); }
    std::string DatabasePath() const { return (dir / "Fwpak.INI").string(); }

    test::ScratchDirectory dir;
    test::FormFixture window;
};

// Follows one window from start-up through a change of model to an enabled Build button. The file
// names try the mask A1*.BIN from several sides: a1zz.bin matches despite its case, A1B3.TXT fails
// on the extension and B5A2.BIN on the start.
TEST_F(TemplateModeTest, TheSampleDatabaseFillsTheWindow) {
    for (const char* name : {"A1B3.BIN", "A1C5.BIN", "a1zz.bin", "B5A2.BIN", "A1B3.TXT"}) {
        Touch(name);
    }
    std::filesystem::create_directory(dir / "A1DIR.BIN");  // not a file: never listed
    auto& form = Start(sampledata::SampleDatabaseText());

    EXPECT_TRUE(window.backend.shown.empty());
    EXPECT_FALSE(window.application.QuitRequested());
    EXPECT_EQ(form.TemplateMode, 1);
    EXPECT_EQ(form.ComboBox.Items(), (std::vector<std::string>{"A100-A1ZZ NORDA   CDW-4816",
                                                               "--------- NORDA   CDW-5224"}));
    EXPECT_EQ(form.ComboBox.ItemIndex(), 0);
    EXPECT_EQ(form.Controls.Form.Caption(), " Flash Utility V1.049 A100-A1ZZ [Buiding]");
    EXPECT_EQ(form.SelectDriveLabel.Caption(), "Select Model: ");
    EXPECT_EQ(form.FlashButton.Caption(), "Build");
    EXPECT_FALSE(form.FlashButton.Enabled());
    EXPECT_TRUE(form.FileListBox1.Visible());
    EXPECT_EQ(form.FileListBox1.Items(),
              (std::vector<std::string>{"A1B3.BIN", "A1C5.BIN", "a1zz.bin"}));
    EXPECT_EQ(form.ListDirectory, dir.Path().string());
    EXPECT_EQ(window.platform.currentDirectory, dir.Path());
    EXPECT_TRUE(form.Drives == nullptr);  // no drive is looked for

    // The lists run parallel to the drop-down: entry i of each belongs to row i. The inquiry is
    // blank-padded to 24 characters (16 + 8 here), while the others keep their own length.
    EXPECT_EQ(form.ModelList, (std::vector<std::string>{"CDW-4816", "CDW-5224"}));
    EXPECT_EQ(form.InquiryList,
              (std::vector<std::string>{"NORDA   CDW-4816        ", "NORDA   CDW-5224        "}));
    EXPECT_EQ(form.FwRangeList, (std::vector<std::string>{"A100-A1ZZ", "---------"}));
    EXPECT_EQ(form.BinMaskList, (std::vector<std::string>{"A1*.BIN", "B5*.BIN"}));
    EXPECT_EQ(form.VendorList, (std::vector<std::string>{"NORDA", "NORDA"}));
    EXPECT_EQ(form.NoteList, (std::vector<std::string>{"RELEASE", "FLASH-ALL"}));

    // The second model: its files, its range in the caption, the button waits for a file.
    form.ComboBox.UserSelect(1);
    EXPECT_EQ(form.Controls.Form.Caption(), " Flash Utility V1.049 --------- [Buiding]");
    EXPECT_EQ(form.FileListBox1.Items(), (std::vector<std::string>{"B5A2.BIN"}));
    EXPECT_FALSE(form.FlashButton.Enabled());

    // The button follows the click, not the name: BinFileName can still hold a file of the former
    // model while the button is disabled.
    form.FileListBox1.UserClick(0);
    EXPECT_EQ(form.BinFileName, "B5A2.BIN");
    EXPECT_TRUE(form.FlashButton.Enabled());

    // Another model disables the button until a file is clicked again; the name stays.
    form.ComboBox.UserSelect(0);
    EXPECT_FALSE(form.FlashButton.Enabled());
    EXPECT_EQ(form.BinFileName, "B5A2.BIN");
    form.FileListBox1.UserClick(2);
    EXPECT_EQ(form.BinFileName, "a1zz.bin");
    EXPECT_TRUE(form.FlashButton.Enabled());
}

// The database cases, read with the portable reader, or with the private-profile service of
// `service` when given.
void RunDatabaseCases(const test::ScratchDirectory& dir, const platform::Platform* service) {
    const auto placeBeside = [&](test::FormFixture& window) {
        window.platform.executablePath = dir / "Fwpak";
        window.platform.currentDirectory = dir.Path();
        window.platform.profileService = service;
    };
    const std::string databasePath = (dir / "Fwpak.INI").string();
    struct Case {
        const char* what;
        std::string database;
        int models;               // drop-down entries when the database is good
        const char* failSection;  // the section the message names when it is not
    };
    // MODEL100 has a Model but no other key, so reading it would end in an error; the expected 100
    // models show that reading stops at MODEL99.
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += Section(i);
    hundred += "[MODEL100]\nModel=X\n";
    // A missing Model, or the value FAIL for it, ends the list, which is an error just in MODEL00,
    // where no model has been read yet. Once a section has a Model, its other five keys must exist
    // and not be FAIL, or the whole database is refused: a good MODEL00 followed by MODEL01
    // without BINMask gives an error, not one model.
    const Case cases[] = {
        {"one model", Section(0), 1, nullptr},
        {"MODEL00 missing", Section(1) + Section(2), 0, "MODEL00"},
        {"a gap ends the list", Section(0) + Section(1) + Section(3), 2, nullptr},
        {"a section lacking a key", Section(0) + Section(1, {{"BINMask", std::nullopt}}), 0,
         "MODEL01"},
        {"a section lacking its last key", Section(0, {{"Note", std::nullopt}}), 0, "MODEL00"},
        {"Model FAIL ends the list", Section(0) + Section(1, {{"Model", "FAIL"}}) + Section(2), 1,
         nullptr},
        {"Model FAIL in the first section", Section(0, {{"Model", "FAIL"}}), 0, "MODEL00"},
        {"another key FAIL", Section(0, {{"Vendor", "FAIL"}}), 0, "MODEL00"},
        {"fail in small letters is a value", Section(0, {{"Note", "fail"}}), 1, nullptr},
        {"an empty value is a value", Section(0, {{"Note", ""}}), 1, nullptr},
        {"100 sections, MODEL100 never read", hundred, 100, nullptr},
        {"no section at all", "", 0, "MODEL00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own window, since boxes and quit requests of an earlier case would
        // still be recorded in a shared one; the database file is overwritten instead.
        test::FormFixture fresh;
        placeBeside(fresh);
        test::WriteText(dir / "Fwpak.INI", c.database);
        auto& form = fresh.Start(test::TemplateRegion());
        if (c.failSection == nullptr) {
            EXPECT_TRUE(fresh.backend.shown.empty());
            EXPECT_FALSE(fresh.application.QuitRequested());
            EXPECT_EQ(form.ComboBox.Count(), c.models);
            EXPECT_EQ(form.ModelList.size(), static_cast<std::size_t>(c.models));
            EXPECT_EQ(form.ComboBox.ItemIndex(), 0);
            EXPECT_EQ(form.SelectDriveLabel.Caption(), "Select Model: ");
        } else {
            ASSERT_EQ(fresh.backend.shown.size(), 1u);
            EXPECT_TRUE(fresh.backend.shown[0].plain);
            EXPECT_EQ(fresh.backend.shown[0].text,
                      databasePath + " > Session " + c.failSection + " error!");
            EXPECT_TRUE(fresh.application.QuitRequested());
            EXPECT_EQ(fresh.application.ExitCode(), 0);
            // The label gets the model wording only once the database has loaded.
            EXPECT_NE(form.SelectDriveLabel.Caption(), "Select Model: ");
        }
    }
    // The last of 100 models is MODEL99's.
    test::FormFixture last;
    placeBeside(last);
    // Written again because the last case left an empty file.
    test::WriteText(dir / "Fwpak.INI", hundred);
    EXPECT_EQ(last.Start(test::TemplateRegion()).ModelList.back(), "MODEL-99");
}

TEST_F(TemplateModeTest, DatabaseCases) {
    RunDatabaseCases(dir, nullptr);
}

// Where the system has a private-profile service, the program reads its database through it.
TEST_F(TemplateModeTest, DatabaseCasesThroughTheSystemsProfileService) {
    const auto system = platform::MakeNativePlatform();
    // Asked before a database is written, so a null answer is taken as a missing service, not a
    // bad file. The test is then skipped rather than passed by the portable reader.
    if (!system->OpenProfileFile(dir / "Fwpak.INI")) {
        GTEST_SKIP() << "this system has no private-profile service";
    }
    RunDatabaseCases(dir, system.get());
}

// A stand-in for a system's private-profile service: it reads the whole file by the profile
// rules, whatever its length.
class WholeFileProfileService : public platform::FakePlatform {
  public:
    // A file that can't be opened gives an empty text here, not null. The program therefore has to
    // notice a missing file itself, or the user would read "Session MODEL00 error!" in place of
    // "Can't load".
    std::unique_ptr<platform::ProfileFile> OpenProfileFile(
        const std::filesystem::path& path) const override {
        std::ifstream file(path, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        return std::make_unique<flasherfile::IniFile>(text);
    }
};

// A database longer than the program's own reader takes (a long comment) is read where the
// system's service reads it; only without a service is it refused, and a missing one is still
// "Can't load" with a service.
TEST_F(TemplateModeTest, ADatabaseOverTheReadersLimitLoadsWhereTheSystemsServiceReadsIt) {
    // The comment holds 1100 * 1024 = 1,126,400 dashes and stands between the two sections, so a
    // service that cut the file short would yield MODEL-0 alone.
    test::WriteText(dir / "Fwpak.INI",
                    Section(0) + "; " + std::string(1100 * 1024, '-') + "\n" + Section(1));
    WholeFileProfileService standIn;
    const auto native = platform::MakeNativePlatform();
    std::vector<const platform::Platform*> services{&standIn};
    if (native->OpenProfileFile(dir / "Fwpak.INI")) services.push_back(native.get());
    for (const platform::Platform* service : services) {
        test::FormFixture withService;
        PlaceBeside(withService);
        withService.platform.profileService = service;
        auto& form = withService.Start(test::TemplateRegion());
        EXPECT_TRUE(withService.backend.shown.empty());
        EXPECT_EQ(form.ModelList, (std::vector<std::string>{"MODEL-0", "MODEL-1"}));
    }

    // The same file without a service is refused whole: MODEL00, which lies before the long
    // comment, is not offered either.
    auto& own = window.Start(test::TemplateRegion());
    ASSERT_EQ(window.backend.shown.size(), 1u);
    EXPECT_EQ(window.backend.shown[0].text, "Can't load " + DatabasePath());
    EXPECT_EQ(own.ComboBox.Count(), 0);

    std::filesystem::remove(dir / "Fwpak.INI");
    test::FormFixture missing;
    PlaceBeside(missing);
    missing.platform.profileService = &standIn;
    missing.Start(test::TemplateRegion());
    ASSERT_EQ(missing.backend.shown.size(), 1u);
    EXPECT_EQ(missing.backend.shown[0].text, "Can't load " + DatabasePath());
}

// No database is written before window.Start. The form still exists after the failure, with an
// empty drop-down; the quit request is what ends the program.
TEST_F(TemplateModeTest, AMissingDatabaseEndsStartUp) {
    auto& form = window.Start(test::TemplateRegion());
    ASSERT_EQ(window.backend.shown.size(), 1u);
    EXPECT_TRUE(window.backend.shown[0].plain);
    EXPECT_EQ(window.backend.shown[0].text, "Can't load " + DatabasePath());
    EXPECT_TRUE(window.application.QuitRequested());
    EXPECT_EQ(form.ComboBox.Count(), 0);
}

// Only the last dot of the last path component counts: the one in fw.d is left alone, and
// fw.pak.exe loses .exe but keeps .pak.
TEST(ModelDatabasePath, ReplacesOrAppendsTheExtension) {
    EXPECT_EQ(flasherfile::ModelDatabasePath("/opt/fw/Fwpak.exe"), "/opt/fw/Fwpak.INI");
    EXPECT_EQ(flasherfile::ModelDatabasePath("/opt/fw/Fwpak"), "/opt/fw/Fwpak.INI");
    EXPECT_EQ(flasherfile::ModelDatabasePath("/opt/fw.d/Fwpak-sim"), "/opt/fw.d/Fwpak-sim.INI");
    EXPECT_EQ(flasherfile::ModelDatabasePath("/opt/fw/fw.pak.exe"), "/opt/fw/fw.pak.INI");
}

// Texts are cut to 24 characters for the package, and the inquiry is also filled up to 24: its 17
// characters gain 7 blanks, and the range keeps its first 10 characters plus 14 of the 20 R. The
// drop-down shows the text as read, while the caption takes the cut range.
TEST_F(TemplateModeTest, LongAndShortTextsAreShownAsReadAndNormalisedForThePackage) {
    auto& form = Start(Section(0, {{"Model", std::string(30, 'M')},
                                   {"Inquiry", "NORDA   CDW-4816X"},  // 17 characters
                                   {"FW-Range", "A100-A199 " + std::string(20, 'R')},
                                   {"Vendor", std::string(26, 'V')},
                                   {"Note", std::string(25, 'N')}}));
    EXPECT_EQ(form.ComboBox.Items()[0], "A100-A199 " + std::string(20, 'R') + " NORDA   CDW-4816X");
    EXPECT_EQ(form.ModelList[0], std::string(24, 'M'));
    EXPECT_EQ(form.InquiryList[0], "NORDA   CDW-4816X       ");
    EXPECT_EQ(form.FwRangeList[0], "A100-A199 " + std::string(14, 'R'));
    EXPECT_EQ(form.VendorList[0], std::string(24, 'V'));
    EXPECT_EQ(form.NoteList[0], std::string(24, 'N'));
    EXPECT_EQ(form.Controls.Form.Caption(),
              " Flash Utility V1.049 A100-A199 " + std::string(14, 'R') + " [Buiding]");
}

// Semicolons separate the patterns, and a name is listed when one of them matches it whole:
// A1B3.BIN.OLD begins like a match but goes on after .BIN. Case is ignored, so b5a2.bin fits
// B5*.BIN.
TEST_F(TemplateModeTest, AMaskOfSeveralPatternsListsEveryMatch) {
    for (const char* name : {"A1B3.BIN", "b5a2.bin", "C7A1.BIN", "A1B3.BIN.OLD"}) Touch(name);
    auto& form = Start(Section(0, {{"BINMask", "A1*.BIN;B5*.BIN"}}));
    EXPECT_EQ(form.FileListBox1.Items(), (std::vector<std::string>{"A1B3.BIN", "b5a2.bin"}));
    EXPECT_EQ(form.FileListBox1.Mask(), "A1*.BIN;B5*.BIN");
}

// Both models have the mask M0*.BIN, the first by Section's default, so the file is listed under
// either. That it disappears after typing comes from having no model, not from another mask.
TEST_F(TemplateModeTest, TypedTextChoosesNoModelAndNothingIsBuilt) {
    Touch("M0A1.BIN");
    auto& form = Start(Section(0) + Section(1, {{"BINMask", "M0*.BIN"}}));
    form.FileListBox1.UserClick(0);
    ASSERT_TRUE(form.FlashButton.Enabled());

    form.ComboBox.UserType("A100-A199 SOMETHING ELSE");
    EXPECT_EQ(form.ComboBox.ItemIndex(), -1);
    EXPECT_FALSE(form.FlashButton.Enabled());
    EXPECT_TRUE(form.FileListBox1.Items().empty());
    // Without a model the range is empty, which leaves two blanks in a row.
    EXPECT_EQ(form.Controls.Form.Caption(), " Flash Utility V1.049  [Buiding]");

    // A click in the (empty) list selects nothing and enables nothing.
    form.FileListBox1.UserClick(0);
    EXPECT_EQ(form.BinFileName, "");
    EXPECT_FALSE(form.FlashButton.Enabled());

    // Asked to build anyway, the builder refuses and writes nothing.
    const auto before = dir.Names();
    // Called directly, past the disabled button, to show that the builder checks the choice
    // itself.
    EXPECT_FALSE(form.NewBuildFlashProgram());
    EXPECT_EQ(window.backend.Texts().back(),
              "Building fail: choose a model and an image file first");
    EXPECT_EQ(dir.Names(), before);

    // Typing an entry's exact text chooses that model.
    form.ComboBox.UserType(form.ComboBox.Items()[1]);
    EXPECT_EQ(form.ComboBox.ItemIndex(), 1);
    EXPECT_EQ(form.FileListBox1.Items(), (std::vector<std::string>{"M0A1.BIN"}));
}

}  // namespace
}  // namespace fwpak::app
