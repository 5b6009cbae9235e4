// What the model database's reader tells beside the window's texts: the keys a section lacks,
// sections the list never reaches, values a flasher's package cuts to its width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/flasherfile/ModelDatabase.h"
#include "platform/NativePlatform.h"
#include "support/ScratchDirectory.h"

namespace fwpak::app::flasherfile {
namespace {

// Gives one section holding all six keys, ended by a line break so that calls can be joined with +
// into a longer database. The index goes through ModelSectionName; 1 gives the MODEL01 that the
// expected warnings spell out.
std::string Section(int index, const std::string& model, const std::string& vendor = "NORDA") {
    return "[" + ModelSectionName(index) + "]\nModel=" + model +
           "\nInquiry=NORDA   CDW-4816\nFW-Range=A100-A1ZZ\nBINMask=A1*.BIN\nVendor=" + vendor +
           "\nNote=n\n";
}

TEST(ModelDatabase, NamesWhatItLeftOutOrCut) {
    // The end of the missing-key warning. It is kept apart because warnings are compared as whole
    // texts.
    const std::string needs = " (a model needs Model, Inquiry, FW-Range, BINMask, Vendor and Note)";
    struct Case {
        const char* what;
        std::string text;
        std::size_t models;
        // Independent of the warnings: a gap or a cut value warns and leaves this true, while an
        // incomplete section or a missing MODEL00 makes it false.
        bool ok;
        std::vector<std::string> warnings;
    };
    // An incomplete section is not counted, so A plus a partial MODEL01 gives one model. The cut
    // cases sit around the limit of 24: 25 characters warn, 24 do not.
    const Case cases[] = {
        {"a whole database", Section(0, "A") + Section(1, "B"), 2, true, {}},
        {"keys missing from the last section",
         Section(0, "A") + "[MODEL01]\nModel=B\nInquiry=X\nVendor=V\n",
         1,
         false,
         {"MODEL01 has no FW-Range, BINMask, Note" + needs}},
        {"sections after a gap",
         Section(0, "A") + Section(2, "C") + Section(7, "H"),
         1,
         true,
         {"MODEL02, MODEL07 ignored: the models end at MODEL01, which has no Model"}},
        {"no first section",
         Section(1, "B"),
         0,
         false,
         {"the database has no MODEL00 section with a Model",
          "MODEL01 ignored: the models end at MODEL00, which has no Model"}},
        {"values longer than a package field",
         Section(0, std::string(25, 'M'), "VENDOR-NAME-THAT-IS-TOO-LONG"),
         1,
         true,
         {"MODEL00 Model \"" + std::string(25, 'M') + "\" is cut to 24 characters in a flasher",
          "MODEL00 Vendor \"VENDOR-NAME-THAT-IS-TOO-LONG\" is cut to 24 characters in a flasher"}},
        {"24 characters fit", Section(0, std::string(24, 'M')), 1, true, {}},
    };
    const auto system = platform::MakeNativePlatform();
    test::ScratchDirectory dir;
    for (const auto& c : cases) {
        // Each case writes the same path, so the new text has to replace the old one completely;
        // sections left over would change the counts.
        test::WriteText(dir / "DB.INI", c.text);
        const ModelDatabase database = ReadModelDatabase(dir / "DB.INI", *system);
        EXPECT_EQ(database.models.size(), c.models) << c.what;
        EXPECT_EQ(database.Ok(), c.ok) << c.what << ": " << database.error;
        // Compares the whole list, so order matters and an empty list demands that nothing was
        // reported.
        EXPECT_EQ(database.warnings, c.warnings) << c.what;
    }
}

}  // namespace
}  // namespace fwpak::app::flasherfile
