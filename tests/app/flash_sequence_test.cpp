/*
 * Drives complete firmware flashes against a simulated drive and checks the commands sent, what
 * the window showed and what the flash memory holds afterwards. A test prepares a FlashSetup,
 * builds a FlashFixture from it and calls Click with the answers for the message boxes; then it
 * reads the records in the fixture's drive, backend and platform. The setup has to be finished
 * before the fixture is built, and ForgetRecords has to stand between two runs whose records are
 * checked separately. Expected commands come from CompleteRun or, where a run departs from the
 * usual one, from a FlashScript put together step by step. A table test then breaks a run at one
 * command after another, and the last tests cover the second edition.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Texts.h"
#include "support/FlashFixture.h"
#include "support/FlashScript.h"

namespace fwpak::test {
namespace {

using app::FlashMethod;
using ui::Answer;
using ui::Cursor;
using ui::Icon;
using ui::ProgressState;

// 32 blocks of 16384 bytes, so a full run has no short last block; the odd size is tested apart
// with 40000 bytes.
constexpr uint32_t kFullImage = 524288;

// These captions are compared character for character, trailing blanks included. The failure
// captions are made by appending to them, so a failed image write reads "Write BIN to drive's
// DRAM... , Fail! ", with the blank before the comma.
const std::string kProfilePhase = "Write profile to drive's DRAM... ";
const std::string kImagePhase = "Write BIN to drive's DRAM... ";
const std::string kCriticalPhase = "Drive entry critical... ";
const std::string kVerifyPhase = "Read back and Verify drive's DRAM... ";
const std::string kBurnPhase = "Don't turn off the system, Flash is in progress...";
const std::string kCompleted = "Flash Completed.";
const std::string kRestartQuestion =
    "The system needs to be restarted for the changes to take effect ?";

// The identity answers that pick entry 5 (ProfileMethod) and entry 4 (CriticalMethod).
constexpr std::array<uint8_t, 4> kProfileChip{0xBF, 0xD7, 0x00, 0x03};
constexpr std::array<uint8_t, 4> kCriticalChip{0x37, 0x8C, 0x00, 0x00};

// Gives the common starting point, which tests then adjust before they build the fixture. A Plain
// setup gets kProfileChip too; that has no effect on the run, because a Plain run sends no flash
// ID read.
FlashSetup SetupFor(FlashMethod method, uint32_t imageSize) {
    FlashSetup setup;
    setup.image = SampleImage(imageSize, method);
    setup.drive.flashId = method == FlashMethod::Critical ? kCriticalChip : kProfileChip;
    return setup;
}

// Captions in the order the run shows them: four for Plain, five for Profile, six for Critical.
// Since the whole list is compared, a failure caption slipped in between would be noticed as well.
std::vector<std::string> PhasesOf(FlashMethod method) {
    std::vector<std::string> phases;
    if (method != FlashMethod::Plain) phases.push_back(kProfilePhase);
    phases.push_back(kImagePhase);
    if (method == FlashMethod::Critical) phases.push_back(kCriticalPhase);
    phases.insert(phases.end(), {kVerifyPhase, kBurnPhase, kCompleted});
    return phases;
}

// The progress bar from the moment its range is set: download and read-back in steps of one
// block, the burn at 198 of 200, completion at 200, and back to 0.
std::vector<ProgressState> ProgressOf(uint32_t imageSize) {
    const int size = static_cast<int>(imageSize);
    // The download pass starts from this state, so the loop below adds a reset to 0 just for the
    // read-back pass.
    std::vector<ProgressState> states{{0, size, 0, 16384}};
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) states.push_back({0, size, 0, 16384});
        // The bound lies one block past the size so that a partial last block still gets its step.
        // For 40000 bytes the positions are 16384, 32768 and 49152, the last cut down to 40000 by
        // std::min. For an exact multiple such as 32768 the loop stops after 32768, because 49152
        // is no longer below the bound.
        for (int position = 16384; position < size + 16384; position += 16384) {
            states.push_back({0, size, std::min(position, size), 16384});
        }
    }
    // The range shrinks from the image size to 200 while the position stands at its old end, so
    // the bar first reads 200 of 200 and then steps back to 198. The step size drops to 0 in a
    // state of its own before the bar reaches 200 and returns to 0.
    states.insert(states.end(), {{0, 200, 200, 16384},
                                 {0, 200, 198, 16384},
                                 {0, 200, 198, 0},
                                 {0, 200, 200, 0},
                                 {0, 200, 0, 0}});
    return states;
}

// Drops the states recorded before the step became 16384. If no state has that step, the result is
// empty and the comparison with ProgressOf fails in the ordinary way.
std::vector<ProgressState> ProgressFromRangeSet(const ui::HeadlessBackend& backend) {
    const auto first = std::find_if(backend.progress.begin(), backend.progress.end(),
                                    [](const ProgressState& s) { return s.step == 16384; });
    return {first, backend.progress.end()};
}

bool FlashHolds(const drive::sim::SimDrive& drive, std::span<const uint8_t> image) {
    return drive.FlashMemory().Holds(0, image);
}

TEST(FlashSequence, FullRunOfEachMethod) {
    for (FlashMethod method : {FlashMethod::Plain, FlashMethod::Profile, FlashMethod::Critical}) {
        // A new fixture for each method keeps the records, the drive and its erased flash memory
        // from carrying over to the next round.
        FlashFixture fixture(SetupFor(method, kFullImage));
        auto& form = fixture.Form();
        // The answers are used in the order the boxes appear: Yes confirms the update, No declines
        // the restart.
        fixture.Click({Answer::Yes, Answer::No});

        EXPECT_EQ(SentTo(fixture.Drive()), CompleteRun(method, kFullImage)) << NameOf(method);
        EXPECT_EQ(fixture.backend.statusCaptions, PhasesOf(method)) << NameOf(method);
        EXPECT_EQ(ProgressFromRangeSet(fixture.backend), ProgressOf(kFullImage)) << NameOf(method);
        EXPECT_TRUE(fixture.Drive().Burned()) << NameOf(method);
        EXPECT_EQ(fixture.Drive().LastBurnControl(), 0x80) << NameOf(method);
        EXPECT_TRUE(FlashHolds(fixture.Drive(), fixture.Image())) << NameOf(method);
        EXPECT_EQ(form.GroupBox2.Caption(), kCompleted);
        // A completed run leaves the timeout at 60, while a failed burn leaves it at 180, so this
        // value shows that the run got past the burn.
        EXPECT_EQ(form.CurDrive->Timeout(), 60);
        EXPECT_EQ(fixture.backend.cursors,
                  (std::vector<Cursor>{Cursor::Hourglass, Cursor::Default}));

        // The confirmation, then the restart offer (declined); no other message.
        ASSERT_EQ(fixture.backend.shown.size(), 2u) << NameOf(method);
        EXPECT_EQ(fixture.backend.shown[1].text, kRestartQuestion);
        EXPECT_EQ(fixture.backend.shown[1].icon, Icon::Question);
        EXPECT_EQ(fixture.backend.shown[1].buttons, ui::Buttons::YesNo);
        EXPECT_EQ(fixture.backend.shown[1].question, ui::Question::Restart);
        EXPECT_EQ(fixture.platform.restartRequests, 0);

        // The drive's entry shows the revision just burnt.
        EXPECT_EQ(form.ComboBox.Items(),
                  std::vector<std::string>{"0-0-0 D: NORDA   DVD-ROM KRV-204 A130"});
        EXPECT_EQ(form.ComboBox.ItemIndex(), 0);
    }
}

// A Plain run has no profile phase, so ProfileCopy must still be empty once the burn is done.
// Click without arguments gets past the confirmation, as the burn shows.
TEST(FlashSequence, ImageWithoutProfileMethodBurnsWithNoProfileEverKept) {
    FlashFixture fixture(SetupFor(FlashMethod::Plain, 3 * 16384));
    fixture.Click();
    EXPECT_TRUE(fixture.Drive().Burned());
    EXPECT_TRUE(fixture.Form().ProfileCopy.empty());
}

TEST(FlashSequence, NoteSelectsTheBurnCode) {
    // The match respects case and needs the whole word: "FLASH-ALL" gives 0xA0 even with more text
    // after it, while "flash-all" and the shorter "FLASH-AL" fall back to 0x80.
    const std::pair<const char*, uint8_t> cases[] = {
        {"FLASH-ALL", 0xA0}, {"FLASH-ALL drives", 0xA0}, {"flash-all", 0x80}, {"FLASH-AL", 0x80}};
    for (const auto& [note, control] : cases) {
        FlashSetup setup = SetupFor(FlashMethod::Plain, 16384);
        setup.fields.note = note;
        FlashFixture fixture(setup);
        fixture.Click();
        EXPECT_EQ(fixture.Drive().LastBurnControl(), control) << note;
        // The same control byte is checked twice: above as the burn the drive carried out, here as
        // part of the full command list, which also shows that the note changes nothing else in
        // the run.
        EXPECT_EQ(SentTo(fixture.Drive()), CompleteRun(FlashMethod::Plain, 16384, control)) << note;
    }
}

// Only the bytes the image has are sent, read back and compared.
TEST(FlashSequence, ShortLastBlockCarriesOnlyTheImageBytes) {
    // 40000 bytes: two full blocks and a last one of 7232. The commands must carry 7232 there, and
    // the progress bar must end each pass at 40000, not at 49152.
    const uint32_t size = 2 * 16384 + 7232;
    FlashFixture fixture(SetupFor(FlashMethod::Critical, size));
    fixture.Click();
    EXPECT_EQ(SentTo(fixture.Drive()), CompleteRun(FlashMethod::Critical, size));
    EXPECT_EQ(ProgressFromRangeSet(fixture.backend), ProgressOf(size));
    EXPECT_TRUE(FlashHolds(fixture.Drive(), fixture.Image()));
    EXPECT_EQ(fixture.Form().GroupBox2.Caption(), kCompleted);
}

TEST(FlashSequence, DriveStillBecomingReadyIsPolled500TimesThenFlashed) {
    FlashSetup setup = SetupFor(FlashMethod::Plain, 16384);
    // Far more than the 500 polls allowed, so it is the limit that ends the polling and not the
    // drive. The run then goes on to a normal burn even though the drive never reported ready.
    setup.drive.becomingReady = 100000;
    FlashFixture fixture(setup);
    fixture.Click();

    FlashScript expected;
    expected.Quiet(500).WriteImage(16384).ReadImage(16384).Burn(0x80).Inquiry();
    EXPECT_EQ(SentTo(fixture.Drive()), expected.Commands());
    EXPECT_EQ(fixture.platform.waits, std::vector<unsigned>(500, 30));
    EXPECT_EQ(fixture.Form().GroupBox2.Caption(), kCompleted);
}

TEST(FlashSequence, PollingEndsWhenTheDriveIsReady) {
    FlashSetup setup = SetupFor(FlashMethod::Plain, 16384);
    setup.drive.becomingReady = 3;
    FlashFixture fixture(setup);
    fixture.Click();
    FlashScript expected;
    // Three polls find the drive not ready and the fourth finds it ready, which makes four.
    expected.Quiet(4).WriteImage(16384).ReadImage(16384).Burn(0x80).Inquiry();
    EXPECT_EQ(SentTo(fixture.Drive()), expected.Commands());
    // Four waits for four polls: the poll that finds the drive ready has its wait too.
    EXPECT_EQ(fixture.platform.waits.size(), 4u);
}

// The box says what it asks by the revisions alone: a package older than the drive's firmware,
// the same, or the plain update. A package that replaces any revision shows the plain update
// text, but asks as the revisions say (a yes given beforehand does not cover a downgrade).
TEST(FlashSequence, ConfirmationTextAndIconFollowTheRevisionOrder) {
    const std::string update = "\nUpdate Firmware A150 to A130 ?\n";
    struct Case {
        const char* range;
        const char* driveRevision;
        std::string text;
        Icon icon;
        ui::Question question;
    };
    // The package is A130 in each row. Against it A150 is newer, so the question is OlderFirmware
    // with a warning icon; A120 gives the plain question. The range "-100--199" is the one that
    // replaces any revision: it keeps the short text, yet icon and question still follow the
    // comparison. "A13" counts as older than A130 and is shown padded to four characters, hence
    // the two blanks before "to".
    const Case cases[] = {
        {"A100-A199", "A130",
         "\nWARNING !!!\n\nYour drive Firmware A130 is aready the most updated !\n\nUpdate "
         "Firmware "
         "A130 to A130 ?\n",
         Icon::Question, ui::Question::SameFirmware},
        {"A100-A199", "A150",
         "\nWARNING !!!\n\nYour drive Firmware A150 is aready the most updated !\n\nUpdate "
         "Firmware "
         "A150 to A130 ?\n",
         Icon::Warning, ui::Question::OlderFirmware},
        {"A100-A199", "A120", "\nUpdate Firmware A120 to A130 ?\n", Icon::Question,
         ui::Question::Plain},
        {"-100--199", "A150", "\nUpdate Firmware A150 to A130 ?\n", Icon::Warning,
         ui::Question::OlderFirmware},
        {"-100--199", "A130", "\nUpdate Firmware A130 to A130 ?\n", Icon::Question,
         ui::Question::SameFirmware},
        {"-100--199", "A13", "\nUpdate Firmware A13  to A130 ?\n", Icon::Question,
         ui::Question::Plain},
    };
    for (const Case& c : cases) {
        FlashSetup setup = SetupFor(FlashMethod::Plain, 16384);
        setup.fields.fwRange = c.range;
        setup.drive.revision = c.driveRevision;
        FlashFixture fixture(setup);
        auto& form = fixture.Form();
        // Taken before the click, so that the check after the declined box can show the drive
        // entry was not refreshed.
        const auto itemsBefore = form.ComboBox.Items();
        fixture.Click({Answer::No});

        ASSERT_EQ(fixture.backend.shown.size(), 1u) << c.driveRevision;
        const auto& box = fixture.backend.shown[0];
        EXPECT_EQ(box.text, c.text) << c.range << " " << c.driveRevision;
        EXPECT_EQ(box.icon, c.icon) << c.range << " " << c.driveRevision;
        EXPECT_EQ(box.question, c.question) << c.range << " " << c.driveRevision;
        EXPECT_EQ(box.buttons, ui::Buttons::YesNo);
        EXPECT_EQ(box.title, app::ApplicationTitle);
        // Declined: nothing sent, nothing on the window changed.
        EXPECT_TRUE(fixture.Drive().Log().empty());
        EXPECT_TRUE(fixture.backend.statusCaptions.empty());
        EXPECT_TRUE(fixture.backend.progress.empty());
        EXPECT_TRUE(fixture.backend.cursors.empty());
        EXPECT_EQ(form.ComboBox.Items(), itemsBefore);
    }
}

// The refreshed entry keeps its place among the others and stays selected.
TEST(FlashSequence, RefreshedEntryKeepsItsIndex) {
    FlashSetup setup = SetupFor(FlashMethod::Plain, 16384);
    setup.otherDrives = {SampleDrive(), SampleDrive()};
    FlashFixture fixture(setup);
    auto& form = fixture.Form();
    ASSERT_EQ(form.ComboBox.Count(), 3);
    // Index 1 is the drive at E:. The flash must go to machine.Drive(1), while fixture.Drive(),
    // the one at D:, must receive no command at all.
    form.ComboBox.UserSelect(1);
    fixture.Click();

    EXPECT_TRUE(fixture.machine.Drive(1).Burned());
    EXPECT_TRUE(fixture.Drive().Log().empty());
    EXPECT_EQ(form.ComboBox.Items(), (std::vector<std::string>{
                                         "0-0-0 D: NORDA   DVD-ROM KRV-204 A120",
                                         "0-0-0 E: NORDA   DVD-ROM KRV-204 A130",
                                         "0-0-0 F: NORDA   DVD-ROM KRV-204 A120",
                                     }));
    EXPECT_EQ(form.ComboBox.ItemIndex(), 1);
    // The refresh rewrites the entry's text, and the selected drive must remain the object at the
    // same index in the drive list.
    EXPECT_EQ(form.CurDrive, form.Drives->Item(1));
}

TEST(FlashSequence, NothingHappensForADriveNotInTheList) {
    FlashFixture fixture(SetupFor(FlashMethod::Plain, 16384));
    auto& form = fixture.Form();
    // Typed text leaves no entry selected, so the index is -1. The click must then end silently,
    // without even a message box.
    form.ComboBox.UserType("typed text");
    ASSERT_EQ(form.ComboBox.ItemIndex(), -1);
    fixture.Click();
    EXPECT_TRUE(fixture.Drive().Log().empty());
    EXPECT_TRUE(fixture.backend.shown.empty());
    EXPECT_TRUE(fixture.backend.progress.empty());
}

TEST(FlashSequence, RefusedBeforeTheConfirmationWithoutRightsOrWithABrokenImage) {
    struct Case {
        const char* name;
        FlashSetup setup;
        std::string message;
    };
    FlashSetup noRights = SetupFor(FlashMethod::Plain, 16384);
    noRights.mayWrite = false;
    // Copied after mayWrite was cleared, so the two cases differ just in the hint. With the hint
    // empty, the message loses the line break along with it.
    FlashSetup noRightsNoHint = noRights;
    noRightsNoHint.rightsHint.clear();
    FlashSetup empty = SetupFor(FlashMethod::Plain, 0);
    FlashSetup cut = SetupFor(FlashMethod::Plain, 40000);
    // The region has room for the header and 1000 bytes while the image claims 40000, so the image
    // runs past its end. It gets the same message as the image of 0 bytes.
    cut.regionLength = package::kHeaderSize + 1000;
    const Case cases[] = {
        {"no rights", noRights,
         "Flashing a drive needs administrator rights.\nRun this program as root (or with the "
         "CAP_SYS_RAWIO capability) and try again."},
        {"no rights, no hint from the transport", noRightsNoHint,
         "Flashing a drive needs administrator rights."},
        {"empty image", empty, app::DamagedImage},
        {"image beyond the region", cut, app::DamagedImage},
    };
    for (const Case& c : cases) {
        FlashFixture fixture(c.setup);
        fixture.Click();
        EXPECT_EQ(fixture.Messages(), std::vector<std::string>{c.message}) << c.name;
        // The refusal has to be the single box, which shows that the user was not asked to confirm
        // an update that cannot start.
        EXPECT_EQ(fixture.backend.shown.size(), 1u) << c.name;
        EXPECT_TRUE(fixture.Drive().Log().empty()) << c.name;
        EXPECT_TRUE(fixture.backend.statusCaptions.empty()) << c.name;
    }
}

TEST(FlashSequence, StandInProfileIsNotSentToARealDrive) {
    FlashSetup setup = SetupFor(FlashMethod::Critical, 16384);
    setup.realLooking = true;
    FlashFixture fixture(setup);
    fixture.Click();

    FlashScript expected;
    // The refusal comes after the flash ID has been read, since the ID decides which profile is
    // used. Up to that point just the quieting and the ID read are sent; neither profile nor image
    // follows.
    expected.Quiet().ReadFlashId();
    EXPECT_EQ(SentTo(fixture.Drive()), expected.Commands());
    EXPECT_EQ(fixture.Messages(), std::vector<std::string>{app::StandInProfileRefusal});
    EXPECT_EQ(fixture.backend.statusCaptions,
              (std::vector<std::string>{kProfilePhase, kProfilePhase + ", Fail! "}));
    EXPECT_FALSE(fixture.Drive().Burned());
}

// The counterpart to the refusal above: the same kind of drive is flashed in full when the method
// uses no profile.
TEST(FlashSequence, ImageWithoutProfileFlashesARealDrive) {
    FlashSetup setup = SetupFor(FlashMethod::Plain, 16384);
    setup.realLooking = true;
    FlashFixture fixture(setup);
    fixture.Click();
    EXPECT_EQ(SentTo(fixture.Drive()), CompleteRun(FlashMethod::Plain, 16384));
}

// A later run with a longer profile gets a copy that holds all of it.
TEST(FlashSequence, ProfileCopyGrowsForALongerProfile) {
    FlashSetup setup = SetupFor(FlashMethod::Critical, 16384);
    setup.drive.flashId = {0xDA, 0xC8, 0, 0};  // 314 bytes of code
    FlashFixture fixture(setup);
    auto& form = fixture.Form();
    fixture.Click();
    ASSERT_EQ(form.GroupBox2.Caption(), kCompleted);
    // The 314 bytes of code and 4 more.
    EXPECT_EQ(form.ProfileCopy.size(), 318u);

    // The form, and with it the 318-byte copy, lives on into the second run; just the records are
    // cleared. Without this the command list would hold both runs and could not equal one
    // CompleteRun.
    fixture.ForgetRecords();
    fixture.Drive().SetFlashId(kCriticalChip);  // 1280 bytes of code
    fixture.Click();
    EXPECT_EQ(SentTo(fixture.Drive()), CompleteRun(FlashMethod::Critical, 16384));
    EXPECT_EQ(form.GroupBox2.Caption(), kCompleted);
    // 1280 bytes of code and 4 more. A larger copy would also do, so this is a lower bound and the
    // command list above checks the exact lengths.
    EXPECT_GE(form.ProfileCopy.size(), 1284u);
    EXPECT_TRUE(fixture.Messages().empty());
}

TEST(FlashSequence, RestartOnYes) {
    FlashSetup setup = SetupFor(FlashMethod::Plain, 16384);
    setup.realLooking = true;  // a simulated machine is never restarted
    FlashFixture fixture(setup);
    // The second Yes accepts the restart offer.
    fixture.Click({Answer::Yes, Answer::Yes});
    EXPECT_EQ(fixture.platform.restartRequests, 1);
    EXPECT_EQ(fixture.backend.shown.size(), 2u);
    // Accepting the restart adds a third cursor entry; a run with the offer declined ends after
    // two.
    EXPECT_EQ(fixture.backend.cursors,
              (std::vector<Cursor>{Cursor::Hourglass, Cursor::Default, Cursor::Default}));
}

TEST(FlashSequence, FailedRestartIsReportedAndTheProgramGoesOn) {
    FlashSetup setup = SetupFor(FlashMethod::Plain, 16384);
    setup.realLooking = true;
    FlashFixture fixture(setup);
    fixture.platform.restartOutcome = {false, "systemctl reboot failed"};
    fixture.Click({Answer::Yes, Answer::Yes});
    ASSERT_EQ(fixture.backend.shown.size(), 3u);
    // Box 0 is the confirmation and box 1 the restart offer. In this third one the system's error
    // text is the title and "Exit Error" the body.
    const auto& box = fixture.backend.shown[2];
    EXPECT_EQ(box.text, "Exit Error");
    EXPECT_EQ(box.title, "systemctl reboot failed");
    EXPECT_EQ(box.icon, Icon::None);
    EXPECT_EQ(box.buttons, ui::Buttons::Ok);
    EXPECT_FALSE(fixture.application.QuitRequested());
}

TEST(FlashSequence, FailedBurnKeepsTheLongTimeoutAndTheOldEntry) {
    FlashSetup setup = SetupFor(FlashMethod::Plain, 16384);
    // Strikes the second 0x3B command. A Plain image of one block sends two of them, the block
    // itself and then the burn, so this is the burn.
    setup.drive.faults = {{0x3B, 2, drive::sim::Fault::Kind::Sense, 0x03, 0x0C, 0x00, 0}};
    FlashFixture fixture(setup);
    auto& form = fixture.Form();
    fixture.Click();
    EXPECT_EQ(form.GroupBox2.Caption(), "Flash Fail.");
    // The run ends before the timeout is set to 60, so the value used for the burn stays in place.
    // The entry below keeps A120 because a failed burn is not followed by the refreshing INQUIRY.
    EXPECT_EQ(form.CurDrive->Timeout(), 180);
    EXPECT_EQ(form.ComboBox.Items(),
              std::vector<std::string>{"0-0-0 D: NORDA   DVD-ROM KRV-204 A120"});
    EXPECT_EQ(fixture.Messages(), std::vector<std::string>{"Write Buffer> 03 0C 00. 02, 0000"});
}

// After a completed flash the drive is asked who it is anew. When that INQUIRY fails (or is no
// answer: CHECK CONDITION with sense 00 00 00) its entry shows "0", not the identity an earlier
// answer left behind, and a second FLASH is refused before anything is sent: no revision
// comparison runs on a blank revision.
TEST(FlashSequence, ADriveThatDidNotAnswerAfterItsFlashIsNotFlashedAgain) {
    using Sense = std::array<uint8_t, 3>;
    for (const Sense& sense : {Sense{0x02, 0x04, 0x01}, Sense{0x00, 0x00, 0x00}}) {
        SCOPED_TRACE(::testing::PrintToString(sense));
        FlashSetup setup = SetupFor(FlashMethod::Plain, 16384);
        // INQUIRYs 1 and 2 are start-up's; the third is the refresh after the burn.
        setup.drive.faults = {
            {0x12, 3, drive::sim::Fault::Kind::Sense, sense[0], sense[1], sense[2], 0}};
        FlashFixture fixture(setup);
        auto& form = fixture.Form();
        fixture.Click();
        EXPECT_TRUE(fixture.Drive().Burned());
        // The burn itself went well, so the caption reports completion; the failed refresh shows
        // in the drive entry alone.
        EXPECT_EQ(form.GroupBox2.Caption(), kCompleted);
        EXPECT_EQ(form.ComboBox.Items(), std::vector<std::string>{"0"});
        EXPECT_EQ(form.ComboBox.ItemIndex(), 0);
        EXPECT_FALSE(form.CurDrive->IdentityKnown());

        // The log must be emptied here, or the first run's commands would hide whether the second
        // click sent anything.
        fixture.ForgetRecords();
        fixture.Click({Answer::Yes, Answer::No});
        EXPECT_TRUE(fixture.Drive().Log().empty());
        EXPECT_EQ(fixture.Messages(), std::vector<std::string>{app::DriveIdentityUnknown});
        EXPECT_EQ(fixture.backend.shown.size(), 1u) << "no confirmation";
        EXPECT_TRUE(fixture.backend.progress.empty());
    }
}

// ---- The failure table ----------------------------------------------------------------------

struct FailureOutcome {
    // True when the fault has no effect on the run; the messages are then empty and the caption is
    // the normal final one.
    bool runCompletes = false;
    std::string caption;
    std::vector<std::string> messages;
};

// What a failure of `sent` must lead to, by the phase the command belongs to.
FailureOutcome ExpectedOutcome(const Sent& sent, drive::sim::Fault::Kind kind,
                               const std::string& senseText) {
    const auto& cdb = sent.cdb;
    // The last CDB byte tells the 0x3B commands apart: 0x80 or 0xA0 is the burn, 0x7F belongs to
    // the profile or to entry critical, and other values belong to image blocks.
    const uint8_t control = cdb[9];
    // CDB bytes 3 to 5 hold the buffer offset, high byte first, so 0x08 means 0x080000 or above.
    // The largest image used here, 524288 bytes, ends just below that with its last block at
    // 0x07C000, so image blocks are not mistaken for the profile. Just the 0x3C case uses this.
    const bool profileOffset = cdb[3] == 0x08;
    auto failed = [&](const std::string& caption, const char* prefix) {
        return FailureOutcome{false, caption, {prefix + senseText}};
    };
    switch (cdb[0]) {
        case 0xDF:
            return failed(kProfilePhase + ", Fail! ", "Read Flash ID> ");
        case 0x3B:
            // Nothing reads the burn's reply: a short one is no failure.
            if (kind == drive::sim::Fault::Kind::ShortTransfer) return {true, kCompleted, {}};
            if (control == 0x80 || control == 0xA0) return failed("Flash Fail.", "Write Buffer> ");
            // Entry critical and the profile write share control 0x7F; the first carries no data.
            // This test has to come before the one for the profile write, which looks at the
            // control byte alone.
            if (control == 0x7F && sent.length == 0) {
                return failed(kCriticalPhase + ", Fail! ", "Entry critical> ");
            }
            if (control == 0x7F) return failed(kProfilePhase + ", Fail! ", "Write Profile> ");
            return failed(kImagePhase + ", Fail! ", "Write Buffer> ");
        case 0x3C:
            // A damaged byte arrives in a command that succeeds, so the comparison finds it and
            // the message has no sense text.
            if (kind == drive::sim::Fault::Kind::CorruptByte) {
                if (profileOffset) {
                    return {
                        false, kVerifyPhase + ", Valid Profile Fail!", {"Compared profile error!"}};
                }
                return {false,
                        kVerifyPhase + ", Compare BIN and DRAM Fail! ",
                        {"Compare BIN and DRAM fail!"}};
            }
            if (profileOffset) {
                return failed(kVerifyPhase + ", Valid Profile Fail!", "Read Profile> ");
            }
            return failed(kVerifyPhase + ", Read Fail! ", "Read Buffer> ");
        default:
            // Quieting commands are not examined, and the refresh after the burn only shows.
            return {true, kCompleted, {}};
    }
}

// Repeats the run once for each pairing of a command in the clean list with a fault that can apply
// to it, and compares the result with ExpectedOutcome. The size of 40000 bytes brings a short last
// block into the table.
TEST(FlashSequence, FailureAtAnyCommandEndsTheRunThere) {
    struct Injection {
        drive::sim::Fault::Kind kind;
        const char* senseText;
        // Matters for the Sense kind. The other kinds pass it along as well, but the expected
        // texts show 00 00 00 for them.
        std::array<uint8_t, 3> sense{0x03, 0x0C, 0x00};
    };
    const Injection injections[] = {
        {drive::sim::Fault::Kind::Sense, "03 0C 00. 02, 0000"},
        // CHECK CONDITION whose sense reads 00 00 00: still a failure.
        {drive::sim::Fault::Kind::Sense, "00 00 00. 02, 0000", {0x00, 0x00, 0x00}},
        {drive::sim::Fault::Kind::TransportFailure, "00 00 00. 00, 0005"},
        {drive::sim::Fault::Kind::Timeout, "00 00 00. 00, 006E"},
        {drive::sim::Fault::Kind::CorruptByte, ""},
        // GOOD, with half the data in: the channel's short-transfer code.
        {drive::sim::Fault::Kind::ShortTransfer, "00 00 00. 00, E0000004"},
    };
    const uint32_t size = 2 * 16384 + 7232;
    for (FlashMethod method : {FlashMethod::Plain, FlashMethod::Profile, FlashMethod::Critical}) {
        const std::vector<Sent> clean = CompleteRun(method, size);
        // A fault is addressed by opcode and by which occurrence of it to hit, not by position in
        // the run, so the occurrences are counted along the clean list. In the Plain run, for
        // example, the three image blocks are 0x3B number 1 to 3 and the burn is number 4.
        std::array<unsigned, 256> occurrences{};
        for (std::size_t i = 0; i < clean.size(); ++i) {
            const uint8_t opcode = clean[i].cdb[0];
            const unsigned occurrence = ++occurrences[opcode];
            for (const Injection& injection : injections) {
                const bool corrupt = injection.kind == drive::sim::Fault::Kind::CorruptByte;
                if (corrupt && opcode != 0x3C) continue;  // only read-back data can be damaged
                const bool cut = injection.kind == drive::sim::Fault::Kind::ShortTransfer;
                const bool dataIn =
                    clean[i].direction == drive::DataDirection::In && clean[i].length > 0;
                if (cut && !dataIn) continue;  // only data in can fall short
                SCOPED_TRACE(std::string(NameOf(method)) + ", command " + std::to_string(i) + ": " +
                             ::testing::PrintToString(clean[i]) + ", fault " +
                             std::to_string(static_cast<int>(injection.kind)) + " " +
                             injection.senseText);

                FlashFixture fixture(SetupFor(method, size));
                // Injected after the fixture is built, so start-up has already run undisturbed.
                // The last value is the byte count for a short transfer: half the command's
                // length, such as 8192 of a 16384-byte block.
                fixture.Drive().InjectFault({opcode, occurrence, injection.kind, injection.sense[0],
                                             injection.sense[1], injection.sense[2], 100, 0,
                                             clean[i].length / 2});
                auto& form = fixture.Form();
                fixture.Click({Answer::Yes, Answer::No});

                const FailureOutcome expected =
                    ExpectedOutcome(clean[i], injection.kind, injection.senseText);
                const std::vector<Sent> sent = SentTo(fixture.Drive());
                EXPECT_EQ(form.GroupBox2.Caption(), expected.caption);
                EXPECT_EQ(fixture.Messages(), expected.messages);
                ASSERT_FALSE(fixture.backend.cursors.empty());
                // Cursor and progress bar must be put back whether the run completes or breaks
                // off, so these checks stand before the split.
                EXPECT_EQ(fixture.backend.cursors.back(), Cursor::Default);
                EXPECT_EQ(form.ProgressBar.Position(), 0);
                if (expected.runCompletes) {
                    // A fault without effect must not change the commands either: the list equals
                    // the clean one, with nothing repeated or left out.
                    EXPECT_EQ(sent, clean);
                    EXPECT_TRUE(FlashHolds(fixture.Drive(), fixture.Image()));
                    continue;
                }
                // Nothing after the failing command; the burn only when it was the one.
                EXPECT_EQ(sent, std::vector<Sent>(clean.begin(), clean.begin() + i + 1));
                EXPECT_FALSE(fixture.Drive().Burned());
                EXPECT_EQ(fixture.Drive().FlashMemory().PagesHeld(), 0u) << "still erased";
                // One confirmation and one error box. The No given for the restart offer must stay
                // unused.
                EXPECT_EQ(fixture.backend.shown.size(), 1 + expected.messages.size())
                    << "no restart offer after a failure";
            }
        }
    }
}

// ---- The second edition ---------------------------------------------------------------------

TEST(SecondEdition, FirstCharacterOfTheRevisionsMustMatchWithoutCase) {
    struct Case {
        const char* driveRevision;
        const char* image;
        bool goesOn;
    };
    const Case cases[] = {
        {"b120", "B130.BIN", true},
        {"C120", "B130.BIN", false},
    };
    for (const Case& c : cases) {
        FlashSetup setup = SetupFor(FlashMethod::Plain, 16384);
        setup.image = SampleImage(16384, FlashMethod::Plain, "B130");
        setup.edition = app::SecondEdition();
        // This range lets any revision through, so the refusal of C120 can come from the
        // first-character check alone. With b120 the letters differ just in case, and the run goes
        // on.
        setup.fields.fwRange = "-100--199";
        setup.fields.imageFileName = c.image;
        setup.drive.revision = c.driveRevision;
        FlashFixture fixture(setup);
        // The second Yes would accept a restart offer if one appeared.
        fixture.Click({Answer::Yes, Answer::Yes});
        if (c.goesOn) {
            EXPECT_EQ(SentTo(fixture.Drive()), CompleteRun(FlashMethod::Plain, 16384));
            EXPECT_EQ(fixture.Form().GroupBox2.Caption(), kCompleted);
            // No restart offer: the confirmation is the only box.
            EXPECT_EQ(fixture.backend.shown.size(), 1u);
            // The box count above is the stronger check: a simulated machine would not be
            // restarted even after a Yes.
            EXPECT_EQ(fixture.platform.restartRequests, 0);
        } else {
            EXPECT_EQ(fixture.Messages(), std::vector<std::string>{"NOT support this drive !!!"});
            EXPECT_EQ(fixture.backend.shown.size(), 1u);
            EXPECT_TRUE(fixture.Drive().Log().empty());
            EXPECT_TRUE(fixture.backend.statusCaptions.empty());
        }
    }
}

// The same C120 and B130 pairing that the second edition refuses. Here it reaches the
// confirmation, and No ends the test there.
TEST(SecondEdition, FirstEditionDoesNotCompareFirstCharacters) {
    FlashSetup setup = SetupFor(FlashMethod::Plain, 16384);
    setup.fields.fwRange = "-100--199";
    setup.fields.imageFileName = "B130.BIN";
    setup.drive.revision = "C120";
    FlashFixture fixture(setup);
    fixture.Click({Answer::No});
    ASSERT_EQ(fixture.backend.shown.size(), 1u);
    EXPECT_FALSE(fixture.backend.shown[0].plain);
    EXPECT_EQ(fixture.backend.shown[0].text, "\nUpdate Firmware C120 to B130 ?\n");
}

TEST(SecondEdition, FlashesWithTheNineEntryTable) {
    FlashSetup setup = SetupFor(FlashMethod::Profile, 3 * 16384);
    setup.edition = app::SecondEdition();
    setup.drive.flashId = {0xBF, 0xD6, 0x00, 0x02};  // entry 8: 692 bytes of code
    FlashFixture fixture(setup);
    fixture.Click();
    // Written out step by step because CompleteRun is told the method and the size but not the
    // chip, and this flash ID is not the one SetupFor picks. The profile length of 698 and the
    // code offset of 5120 pin down which table entry was used.
    FlashScript expected;
    expected.Quiet().ReadFlashId().WriteProfile(0, 698).WriteImage(3 * 16384).ReadImage(3 * 16384);
    expected.Burn(0x80).Inquiry();
    EXPECT_EQ(SentTo(fixture.Drive()), expected.Commands());
    EXPECT_EQ(fixture.Form().ProfileCodeOffset, 5120u);
}

}  // namespace
}  // namespace fwpak::test
