/*
 * Drives the flash window's start-up against simulated drives and compares what the user sees,
 * which drives are offered and which commands were sent. The tests fill a FormFixture with drives
 * and answers, start the form, then read the recorded boxes, controls and command logs. Drives and
 * answers must be in place before the start, because the warning and the drive search run inside
 * it. A package start goes from the warning to the drive list, the match on identity and revision,
 * and the current drive; a template build leaves that path before a drive is touched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "support/FormFixture.h"

namespace fwpak::test {
namespace {

using ui::Buttons;
using ui::Icon;

const package::HeaderFields kRangePackage{
    "CDW-4816", "NORDA   CDW-4816", "A100-A199", "norda", "RELEASE", "A1B3.BIN", 0};
// Nine dashes as the range mean any revision: the warning then leaves out the firmware part, and
// B100 is accepted without bounds.
const package::HeaderFields kAnyRevisionPackage{
    "CDW-5224", "NORDA   CDW-5224", "---------", "Norda", "FLASH-ALL", "B5A2.BIN", 0};

// The attached drive would qualify (A150 lies in A100-A199), so a command count of zero shows that
// the No ended start-up before the drive search, not that there was nothing to find.
TEST(StartUp, DeclinedWarningEndsWithoutTouchingADrive) {
    FormFixture f;
    f.machine.Add(Drive("NORDA", "CDW-4816", "A150"));
    f.backend.Answer(ui::Answer::No);
    auto& form = f.Start(MakeRegion(kRangePackage));

    ASSERT_EQ(f.backend.shown.size(), 1u);
    const auto& warning = f.backend.shown[0];
    EXPECT_EQ(warning.icon, Icon::Warning);
    EXPECT_EQ(warning.buttons, Buttons::YesNo);
    EXPECT_EQ(warning.text,
              "\nWARNING:\n\nThis flash utility only supports NORDA CDW-4816 drive with "
              "firmware:A100-A199"
              "\nPlease REMOVE disc and close all applications before run this utility! "
              "\nDon't turn off the system while the flash is in progress!"
              "\n\nDo you wish to continue?\n");
    EXPECT_TRUE(f.application.QuitRequested());
    EXPECT_EQ(f.application.ExitCode(), 0);
    EXPECT_TRUE(form.Controls.Closed);
    // Null, not empty: the drive list is created only after a Yes.
    EXPECT_EQ(form.Drives, nullptr);
    EXPECT_EQ(f.CommandsSent(), 0u);
    EXPECT_EQ(form.SelectDriveLabel.Caption(), "Select the NORDA drive you want to update:");
}

TEST(StartUp, AnyRevisionWarningAndCaption) {
    FormFixture f;
    f.machine.Add(Drive("NORDA", "CDW-5224", "B100"));
    auto& form = f.StartAccepted(kAnyRevisionPackage);

    EXPECT_EQ(f.backend.shown.at(0).text,
              "\nWARNING:\n\nThis flash utility only supports NORDA CDW-5224 drive. "
              "\nPlease REMOVE disc and close all applications before run this utility!"
              "\nDon't turn off the system while flash is in progress! "
              "\n\nDo you wish to continue?\n");
    EXPECT_EQ(form.Controls.Form.Caption(), "NORDA Flash Utility V1.049 CDW-5224");
    EXPECT_FALSE(form.FileListBox1.Visible());
    EXPECT_FALSE(f.application.QuitRequested());
}

// The warning is box 0, so the error is box 1. Its last line is for a machine without drives; when
// some exist but none qualifies, a list of them takes its place.
TEST(StartUp, NoDriveShowsTheErrorTextAndQuits) {
    FormFixture f;
    auto& form = f.StartAccepted(kAnyRevisionPackage);

    ASSERT_EQ(f.backend.shown.size(), 2u);
    EXPECT_EQ(f.backend.shown[1].icon, Icon::Error);
    EXPECT_EQ(f.backend.shown[1].buttons, Buttons::Ok);
    EXPECT_EQ(
        f.backend.shown[1].text,
        "\nERROR:\n\nCan't found CDW-5224 drive !\n\nThis flash utility only supports CDW-5224\n"
        "\nCan't find ATAPI Drive !\n");
    EXPECT_TRUE(f.application.QuitRequested());
    EXPECT_EQ(form.ComboBox.ItemIndex(), -1);
}

// The drives fail for different reasons: the first has the right identity but A200 sorts above
// A199, the second has another identity.
TEST(StartUp, NoEligibleDriveListsEveryDetectedDrive) {
    FormFixture f;
    f.machine.Add(Drive("NORDA", "CDW-4816", "A200"));  // above the range
    f.machine.Add(Drive("OTHERCO", "DVD-RW 9000", "1.00"));
    f.StartAccepted(kRangePackage);

    ASSERT_EQ(f.backend.shown.size(), 2u);
    // A line holds the address, the letter, the vendor padded to 8 characters, the product padded
    // to 16 and the revision, so "CDW-4816" is followed by 8 blanks and "DVD-RW 9000" by 5.
    EXPECT_EQ(f.backend.shown[1].text,
              "\nERROR:\n\nCan't found CDW-4816 firmware: A100-A199 drive !\n"
              "\nThis flash utility only supports CDW-4816 firmware: A100-A199\n"
              "\nDetected drives:\n" +
                  std::string(59, '-') +
                  "\n0-0-0 D: NORDA   CDW-4816        A200\n"
                  "0-0-0 E: OTHERCO DVD-RW 9000     1.00\n");
    EXPECT_TRUE(f.application.QuitRequested());
    EXPECT_EQ(f.application.ExitCode(), 0);
}

// A machine on which one drive answers the drive list's INQUIRY (its second) with other bytes
// than at open: `text` written over the answer at `offset`.
struct RelabellingMachine : drive::sim::SimMachine {
    // Wraps the handle that the simulator opened. The count belongs to the handle and advances on
    // opcode 0x12 alone, so other commands between the two INQUIRYs don't shift it, and a new open
    // counts from zero.
    struct Handle : drive::DeviceHandle {
        Handle(const RelabellingMachine& m, std::unique_ptr<drive::DeviceHandle> i)
            : machine(m), inner(std::move(i)) {}
        drive::CommandOutcome Execute(const drive::ScsiCommand& command) override {
            // The inner command must run first: it fills the buffer that is then partly
            // overwritten, and its outcome is returned unchanged.
            const drive::CommandOutcome outcome = inner->Execute(command);
            if (command.cdb[0] == 0x12 && ++inquiries == 2) {
                // An empty text copies nothing, which leaves the fault cases alone. The buffer
                // must reach offset plus text length, 32 + 4 = 36 bytes for "A151".
                std::copy(machine.text.begin(), machine.text.end(),
                          command.data.begin() + machine.offset);
            }
            return outcome;
        }
        const RelabellingMachine& machine;
        std::unique_ptr<drive::DeviceHandle> inner;
        unsigned inquiries = 0;
    };
    drive::OpenOutcome Open(const drive::DeviceAddress& address, drive::OpenMode mode) override {
        drive::OpenOutcome opened = drive::sim::SimMachine::Open(address, mode);
        if (opened.handle && address.letter == letter) {
            opened.handle = std::make_unique<Handle>(*this, std::move(opened.handle));
        }
        return opened;
    }
    char letter = 'D';
    std::size_t offset = 0;
    std::string text;
};

// A drive is offered only as it answered when judged: one whose drive list INQUIRY fails, or
// answers with another identity or revision, is shown among the drives not eligible (its line
// as that answer gives it, "0" when it failed), whatever the package accepts; the drive behind
// it is offered and becomes current.
TEST(StartUp, ADriveThatAnswersTheListOtherwiseThanWhenJudgedIsNotOffered) {
    // The "--" waives the revision check along with the identity, as the wildcard cases below
    // show, so this package would accept the altered answers too.
    const package::HeaderFields kAnyDrivePackage{"CDW-4816", "--", "A100-A199", "norda", "RELEASE",
                                                 "A1B3.BIN", 0};
    struct Change {
        const char* what;
        std::optional<drive::sim::Fault> fault;  // on the second INQUIRY
        std::size_t offset;                      // or the answer changed here
        std::string text;
        std::string line;  // in the error text
    };
    auto fault = [](uint8_t key, uint8_t asc, uint8_t ascq) {
        drive::sim::Fault f;
        f.opcode = 0x12;
        f.occurrence = 2;
        f.key = key;
        f.asc = asc;
        f.ascq = ascq;
        return f;
    };
    // Offsets 16 and 32 are where product and revision stand in INQUIRY data. A151 still lies
    // within A100-A199, so that drive is left out for differing from its first answer, A150, not
    // for failing the range.
    const Change changes[] = {
        {"not ready", fault(0x02, 0x04, 0x01), 0, "", "0"},
        {"CHECK CONDITION with sense 00 00 00", fault(0, 0, 0), 0, "", "0"},
        {"another revision", std::nullopt, 32, "A151", "0-0-0 D: NORDA   CDW-4816        A151"},
        {"another product", std::nullopt, 16, "CDW-4817", "0-0-0 D: NORDA   CDW-4817        A150"},
    };
    const package::HeaderFields packages[] = {
        kRangePackage,
        kAnyDrivePackage,
        {"CDW-4816", "NORDA   CDW-4816", "---------", "norda", "RELEASE", "A1B3.BIN", 0}};
    for (const package::HeaderFields& fields : packages) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.what) + ", package " + fields.inquiry + " " +
                         fields.fwRange);
            for (const bool alone : {false, true}) {
                FormFixture f;
                RelabellingMachine machine;
                machine.offset = change.offset;
                machine.text = change.text;
                auto changing = Drive("NORDA", "CDW-4816", "A150");
                if (change.fault) changing.faults = {*change.fault};
                machine.Add(changing);
                if (!alone) machine.Add(Drive("NORDA", "CDW-4816", "A160"));
                f.backend.AnswerYes();
                f.region = MakeRegion(fields);
                // Built by hand rather than through the fixture's Start, so that the form gets the
                // relabelling machine in place of f.machine. f.region is filled first, because the
                // package view is made over it.
                f.form = std::make_unique<app::TFlashForm>(
                    app::FormServices{f.application, f.platform, machine,
                                      package::PackageView(f.region), app::FirstEdition()});
                auto& form = *f.form;

                if (alone) {
                    ASSERT_EQ(f.backend.shown.size(), 2u);
                    EXPECT_EQ(f.backend.shown[1].icon, Icon::Error);
                    // Only the end is compared, since the wording above it depends on the package.
                    EXPECT_TRUE(f.backend.shown[1].text.ends_with(
                        "\nDetected drives:\n" + std::string(59, '-') + "\n" + change.line + "\n"))
                        << f.backend.shown[1].text;
                    EXPECT_TRUE(f.application.QuitRequested());
                    EXPECT_EQ(form.ComboBox.Count(), 0);
                    EXPECT_EQ(form.CurDrive, nullptr);
                    continue;
                }
                EXPECT_EQ(form.ComboBox.Items(),
                          std::vector<std::string>{"0-0-0 E: NORDA   CDW-4816        A160"});
                // ComboDrive maps a drop-down row to an index in Drives: row 0 is drive 1, because
                // drive 0 stays in Drives though it is not offered.
                EXPECT_EQ(form.ComboDrive[0], 1);
                EXPECT_EQ(form.CurDrive, form.Drives->Item(1));
                EXPECT_FALSE(f.application.QuitRequested());
                // Nothing but the two INQUIRYs reached the drive left out.
                EXPECT_EQ(machine.Drive(0).Log().size(), 2u);
            }
        }
    }
}

// A099 sorts below A100, and the second drive fails on its lower-case vendor alone, since A150
// would fit.
TEST(StartUp, OnlyTheThirdOfThreeDrivesIsEligibleAndBecomesCurrent) {
    FormFixture f;
    f.machine.Add(Drive("NORDA", "CDW-4816", "A099"));
    f.machine.Add(Drive("norda", "CDW-4816", "A150"));  // identity differs in case
    f.machine.Add(Drive("NORDA", "CDW-4816", "A199"));
    auto& form = f.StartAccepted(kRangePackage);

    EXPECT_EQ(form.ComboBox.Items(),
              std::vector<std::string>{"0-0-0 F: NORDA   CDW-4816        A199"});
    EXPECT_EQ(form.ComboBox.ItemIndex(), 0);
    EXPECT_EQ(form.ComboDrive[0], 2);
    ASSERT_NE(form.CurDrive, nullptr);
    EXPECT_EQ(form.CurDrive, form.Drives->Item(2));
    EXPECT_EQ(form.Drives->Current(), form.Drives->Item(2));
    // The data buffer registered for the protocol is the window's 16 KB buffer.
    EXPECT_EQ(form.CurDrive->DataBuffer(), form.IoBuffer.data());
    EXPECT_EQ(form.CurDrive->DataBufferLength(), 16384u);
    EXPECT_FALSE(f.application.QuitRequested());
}

// Both bounds are included and the first differing byte decides: A0ZZ is below A100 because '0' <
// '1' in the second place, whatever follows. The padding blank (0x20) sorts below '0' (0x30), so
// "A19 " passes A100 in the third place, while "A10 " falls below it in the fourth.
TEST(StartUp, RevisionBoundsFollowTheByteOrder) {
    struct Case {
        const char* revision;
        bool eligible;
    };
    const Case cases[] = {
        {"A100", true},  {"A199", true},  {"A150", true},
        {"A0ZZ", false}, {"A1A0", false},  // 'A' (0x41) sorts after '9' (0x39)
        {"a150", false},                   // lower case sorts after upper case
        {"A19", true},                     // the drive reports "A19 ": above A100, below A199
        {"A10", false},                    // "A10 " lies below A100
    };
    for (const auto& c : cases) {
        FormFixture f;
        f.machine.Add(Drive("NORDA", "CDW-4816", c.revision));
        auto& form = f.StartAccepted(kRangePackage);
        EXPECT_EQ(form.ComboBox.Count() == 1, c.eligible) << c.revision;
    }
}

// One leading dash is no wildcard: "-100-A199" runs from "-100" to "A199". B100 is above the lower
// bound, as '-' (0x2D) sorts before 'B' (0x42), but above A199 too, so it is refused.
TEST(StartUp, WildcardPackagesAcceptDrivesAsTheirFieldsSay) {
    struct Case {
        const char* inquiry;
        const char* range;
        const char* vendor;
        const char* product;
        const char* revision;
        bool eligible;
    };
    const Case cases[] = {
        {"--", "A100-A199", "OTHERCO", "DVD-RW 9000", "Z999", true},  // any drive, any revision
        {"NORDA   CDW-5224", "---------", "NORDA", "CDW-5224", "ZZZZ", true},
        {"NORDA   CDW-5224", "---------", "NORDA", "CDW-5225", "B100", false},
        {"NORDA   CDW-5224", "-100-A199", "NORDA", "CDW-5224", "B100", false},  // a range after all
        {"NORDA", "---------", "NORDA", "", "1.00", true},  // a short inquiry is blank-padded
    };
    for (const auto& c : cases) {
        FormFixture f;
        f.machine.Add(Drive(c.vendor, c.product, c.revision));
        auto& form = f.StartAccepted({"M", c.inquiry, c.range, "V", "", "X.BIN", 0});
        EXPECT_EQ(form.ComboBox.Count() == 1, c.eligible) << c.inquiry << " " << c.range;
    }
}

// The limit holds for the drop-down and its ComboDrive map, not for Drives, which keeps all 23.
// Rows and map entries must stop together, or a choice would have no matching drive index.
TEST(StartUp, MoreEligibleDrivesThanTheListHoldsStayInStep) {
    FormFixture f;
    for (int i = 0; i < 23; ++i) f.machine.Add(Drive("NORDA", "CDW-5224", "B100"));
    auto& form = f.StartAccepted(kAnyRevisionPackage);

    EXPECT_EQ(form.Drives->Count(), 23);
    EXPECT_EQ(form.ComboBox.Count(), app::TFlashForm::kComboDriveEntries);
    EXPECT_EQ(form.ComboDriveCount, app::TFlashForm::kComboDriveEntries);
    form.ComboBox.UserSelect(19);
    EXPECT_EQ(form.CurDrive, form.Drives->Item(19));
}

// Typing sets the row to -1 but leaves CurDrive, so the two can disagree; code that needs the
// chosen drive has to read CurDrive, not ItemIndex.
TEST(StartUp, TypedTextKeepsTheChosenDrive) {
    FormFixture f;
    f.machine.Add(Drive("NORDA", "CDW-5224", "B100"));
    f.machine.Add(Drive("NORDA", "CDW-5224", "B200"));
    auto& form = f.StartAccepted(kAnyRevisionPackage);
    form.ComboBox.UserSelect(1);
    ASSERT_EQ(form.CurDrive, form.Drives->Item(1));

    form.ComboBox.UserType("not a drive");
    EXPECT_EQ(form.ComboBox.ItemIndex(), -1);
    EXPECT_EQ(form.CurDrive, form.Drives->Item(1));
    form.ComboBox.UserSelect(7);  // outside the list
    EXPECT_EQ(form.CurDrive, form.Drives->Item(1));
}

// CheckDisc returns true for the empty tray and false for the loaded one. It asks the current
// drive, so row 1 is selected before the second call.
TEST(StartUp, CheckDiscTellsAnEmptyTrayFromALoadedOne) {
    FormFixture f;
    f.machine.Add(Drive("NORDA", "CDW-5224", "B100"));
    auto loaded = Drive("NORDA", "CDW-5224", "B100");
    loaded.medium = true;
    f.machine.Add(loaded);
    auto& form = f.StartAccepted(kAnyRevisionPackage);

    EXPECT_TRUE(form.CheckDisc());
    const auto& sent = f.machine.Drive(0).Log().back();
    EXPECT_EQ(sent.cdb, (std::array<uint8_t, 12>{0xBE, 0, 0, 0, 0, 0x10, 0, 0, 0x01, 0x10, 0, 0}));
    EXPECT_EQ(sent.direction, drive::DataDirection::In);
    EXPECT_EQ(sent.length, 8u);

    form.ComboBox.UserSelect(1);
    EXPECT_FALSE(form.CheckDisc());
}

// A drive is attached so that zero commands means something: the search is never begun, and Drives
// stays null.
TEST(StartUp, TemplateBuildGoesIntoTemplateModeWithoutTouchingDrives) {
    FormFixture f;
    f.machine.Add(Drive("NORDA", "CDW-5224", "B100"));
    auto& form = f.Start(TemplateRegion());
    EXPECT_EQ(form.TemplateMode, 1);
    EXPECT_EQ(form.Drives, nullptr);
    EXPECT_EQ(f.CommandsSent(), 0u);
}

}  // namespace
}  // namespace fwpak::test
