// The flash sequence: one click of FLASH, from the confirmation to the burn, the refreshed drive
// list and the restart offer. Every phase that fails has shown its own message; the sequence
// adds the phase's status suffix and ends the run, so nothing after a failure is ever sent.
#include <algorithm>

#include "app/BufferProtocol.h"
#include "app/Main.h"
#include "app/RevisionOrder.h"
#include "app/Texts.h"
#include "common/AsciiCase.h"
#include "common/TerminalText.h"
#include "common/TextFormat.h"
#include "package/PackageLayout.h"
#include "platform/PathText.h"

namespace fwpak::app {

namespace {

// Status texts of the phases, and what a failure appends.
const std::string kProfilePhase = "Write profile to drive's DRAM... ";
const std::string kImagePhase = "Write BIN to drive's DRAM... ";
const std::string kCriticalPhase = "Drive entry critical... ";
const std::string kVerifyPhase = "Read back and Verify drive's DRAM... ";
const std::string kBurnPhase = "Don't turn off the system, Flash is in progress...";
const std::string kFailed = ", Fail! ";
const std::string kProfileCheckFailed = ", Valid Profile Fail!";
const std::string kReadFailed = ", Read Fail! ";
const std::string kCompareFailed = ", Compare BIN and DRAM Fail! ";
const std::string kBurnFailed = "Flash Fail.";

const char* const kCompareMessage = "Compare BIN and DRAM fail!";
const char* const kNotSupported = "NOT support this drive !!!";
const char* const kRestartQuestion =
    "The system needs to be restarted for the changes to take effect ?";
const char* const kRestartFailed = "Exit Error";

using Block = std::array<uint8_t, 12>;
constexpr Block kStartAndLoad{0x1B, 0, 0, 0, 0x03, 0, 0, 0, 0, 0, 0, 0};
constexpr Block kTestUnitReady{0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr Block kStopPlayScan{0x4E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr Block kStopDisc{0x1B, 0, 0, 0, 0x00, 0, 0, 0, 0, 0, 0, 0};

constexpr int kReadyPolls = 500;
constexpr unsigned kReadyPollWait = 30;  // milliseconds

constexpr uint16_t kCommandTimeout = 60;
constexpr uint16_t kBurnTimeout = 180;
constexpr int kBurnBarMax = 200;
constexpr int kBurnBarPosition = 198;

// The second edition's check: the first characters match without regard to case; an empty text
// matches only an empty text.
bool SameFirstCharacter(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    return text::EqualIgnoringCase(a.substr(0, 1), b.substr(0, 1));
}

}  // namespace

void TFlashForm::FlashButtonClick() {
    if (TemplateMode) {
        Ui().SetCursor(ui::Cursor::Hourglass);
        NewBuildFlashProgram();
        Ui().SetCursor(ui::Cursor::Default);
        return;
    }

    const int k = ComboBox.ItemIndex();
    lastFlash_ = FlashResult::NothingEligible;
    if (!DriveInList(k)) return;
    // The revision the confirmation compares is the drive's own answer or nothing: a drive whose
    // last INQUIRY failed (the refresh after an earlier flash) is not flashed on a blank one.
    if (!CurDrive->IdentityKnown()) {
        ShowMessage(DriveIdentityUnknown);
        return;
    }
    flashedEntry_ = k;
    lastFlash_ = FlashResult::Declined;

    VerifyProfile = 0;
    ProfileSize = 0;
    const std::string current = CurDrive->Revision();
    const std::string next = text::RightAligned(Package().Version(), 4);
    revisionBefore_ = current;
    lastPhase_.clear();
    failure_.reset();

    if (services_.edition.ChecksFirstCharacter() && !SameFirstCharacter(current, next)) {
        ShowMessage(kNotSupported);
        return;
    }
    if (!ImageFitsItsArea()) {
        ShowMessage(DamagedImage);
        return;
    }
    if (!services_.transport.MayWriteToDrives()) {
        const std::string hint = services_.transport.WriteRightsHint();
        ShowMessage(hint.empty() ? FlashNeedsRights : FlashNeedsRights + ("\n" + hint));
        lastFlash_ = FlashResult::NotAllowed;
        return;
    }
    // The drive is ours alone for the whole run: no mount and no burning application in between.
    if (!OpenDriveForFlash()) {
        lastFlash_ = FlashResult::DriveInUse;
        return;
    }
    const ExclusiveUse exclusiveUse{*CurDrive};
    WarnOfLowBattery();
    if (!ConfirmFlash(current, next)) return;

    FlashAll = Package().NoteSaysFlashAll() ? 1 : 0;
    bool completed = false;
    {
        // From the first command that changes the drive to the end of the burn, the system
        // neither shuts down, restarts nor sleeps, and a termination request does not end the
        // program; both holds are lifted before the restart offer.
        const auto hold = HoldOffShutdown();
        const TerminationHold terminationHold(services_.platform);
        interrupted_ = false;
        beforeBurn_ = true;
        QuietDrive();

        ProgressBar.SetMin(0);
        ProgressBar.SetMax(static_cast<int>(ImageSize));
        ProgressBar.SetStep(static_cast<int>(kChunkSize));
        if (ChunkBuffer.empty()) ChunkBuffer.assign(kChunkSize, 0);
        Ui().SetCursor(ui::Cursor::Hourglass);

        lastFlash_ = FlashResult::Failed;
        completed = RunFlashPhases();
        beforeBurn_ = false;
        if (completed) CompleteFlash(k);
        if (interrupted_) {
            lastFlash_ = FlashResult::Interrupted;
            ShowMessage(InterruptedBeforeBurn);
        }
    }
    if (completed) {
        lastFlash_ = FlashResult::Completed;
        if (services_.edition.OffersRestart()) OfferRestart();
    }

    Ui().SetCursor(ui::Cursor::Default);
    ProgressBar.SetPosition(0);
}

TFlashForm::ExclusiveUse::~ExclusiveUse() {
    drive.CloseExclusive();
}

bool TFlashForm::OpenDriveForFlash() {
    const uint32_t error = CurDrive->OpenExclusive();
    if (error == 0) return true;
    ShowMessage("The drive " + CurDrive->DevicePath() + DriveInUse + "\nError: " +
                std::to_string(error) + ", " + CurDrive->ErrorText(error) + "\n" + DriveInUseHint);
    return false;
}

// A simulated flash changes nothing on this computer and holds nothing off.
std::unique_ptr<platform::ShutdownHold> TFlashForm::HoldOffShutdown() {
    if (services_.transport.Simulated()) return nullptr;
    std::string who = platform::PathToText(services_.platform.ExecutablePath().filename());
    if (who.empty()) who = ShutdownHoldProgram;
    return services_.platform.HoldOffShutdown(who, ShutdownHoldReason);
}

// Only a drive the list offers is flashed: the selection must name an entry of ComboDrive.
bool TFlashForm::DriveInList(int index) const {
    return Drives != nullptr && CurDrive != nullptr && index >= 0 && index < ComboDriveCount;
}

// The image that is downloaded must lie wholly inside the package's image area: no byte behind
// it is ever read or sent, and an empty image is never burnt.
bool TFlashForm::ImageFitsItsArea() const {
    const std::size_t area = std::min(Package().ImageArea().size(), package::kImageAreaSize);
    return ImageSize > 0 && ImageSize <= area;
}

bool TFlashForm::ConfirmFlash(const std::string& current, const std::string& next) {
    const ui::Icon icon =
        CompareRevisions(current, next) > 0 ? ui::Icon::Warning : ui::Icon::Question;
    return Ui().MessageBox(ConfirmationText(current, next), Application().Title(), icon,
                           ui::Buttons::YesNo,
                           ConfirmationQuestion(current, next)) == ui::Answer::Yes;
}

// What the confirmation asks goes by the revisions alone: a package older than the drive's
// firmware, or the same one again, is that whatever revisions the package accepts.
ui::Question TFlashForm::ConfirmationQuestion(const std::string& current,
                                              const std::string& next) const {
    const int order = CompareRevisions(current, next);
    if (order < 0) return ui::Question::Plain;
    return order > 0 ? ui::Question::OlderFirmware : ui::Question::SameFirmware;
}

// The text warns of a package that is not newer than the drive's firmware, unless the package
// replaces any revision: then it is the plain update question.
std::string TFlashForm::ConfirmationText(const std::string& current,
                                         const std::string& next) const {
    // The revisions come from the drive and the package: each is shown on the line it belongs to.
    const std::string shownCurrent = text::OneLine(current);
    const std::string update =
        "\nUpdate Firmware " + shownCurrent + " to " + text::OneLine(next) + " ?\n";
    if (Package().AcceptsAnyRevision() || CompareRevisions(current, next) < 0) return update;
    return "\nWARNING !!!" +
           ("\n\nYour drive Firmware " + shownCurrent + " is aready the most updated !") + "\n" +
           update;
}

// The results of these commands are not examined: a drive that is absent or busy shows up in
// the phases that follow. A drive still becoming ready after the last poll is taken as ready.
void TFlashForm::QuietDrive() {
    SendQuietCommand(kStartAndLoad);
    for (int poll = 0; poll < kReadyPolls; ++poll) {
        if (StopBeforeCommand()) return;
        services_.platform.Wait(kReadyPollWait);
        SendQuietCommand(kTestUnitReady);
        SendQuietCommand(kStopPlayScan);
        if (!CurDrive->SenseIs(0x02, 0x04, 0x01)) break;
    }
    SendQuietCommand(kStopPlayScan);
    SendQuietCommand(kStopDisc);
}

void TFlashForm::SendQuietCommand(const std::array<uint8_t, 12>& cdb) {
    if (StopBeforeCommand()) return;
    Cdb = cdb;
    CurDrive->SendCommand(Cdb, drive::kDirectionIn, 0);
}

// A termination request noted before the burn stops the run before the next command; from the
// burn on, requests wait. Once stopped, no command of the run is sent any more.
bool TFlashForm::StopBeforeCommand() {
    if (!beforeBurn_) return false;
    if (!interrupted_ && services_.platform.TerminationRequested()) interrupted_ = true;
    return interrupted_;
}

bool TFlashForm::RunFlashPhases() {
    if (StopBeforeCommand()) return false;
    if ((CriticalMethod || ProfileMethod) && !DownloadProfile()) return false;
    if (!DownloadImage()) return false;
    if (CriticalMethod && !EnterCriticalState()) return false;
    if (!VerifyDram()) return false;
    if (StopBeforeCommand()) return false;
    beforeBurn_ = false;
    return Burn();
}

// The profile block is kept in ProfileCopy for the check after the download, which grows when a
// later run's profile is longer.
bool TFlashForm::DownloadProfile() {
    BeginPhase(kProfilePhase);
    if (!SetupFlashProfile(ChunkBuffer)) {
        // A refused empty profile failed nothing: no failure suffix.
        if (lastFlash_ != FlashResult::Declined) AppendStatus(kFailed);
        return false;
    }
    if (ProfileCopy.size() < ProfileSize) ProfileCopy.resize(ProfileSize);
    std::copy_n(ChunkBuffer.begin(), ProfileSize, ProfileCopy.begin());
    return true;
}

// A last block shorter than 16384 bytes carries only the bytes the image has.
uint32_t TFlashForm::BlockLength(uint32_t offset) const {
    return std::min(kChunkSize, ImageSize - offset);
}

bool TFlashForm::DownloadImage() {
    BeginPhase(kImagePhase);
    ProgressBar.SetPosition(0);
    const auto image = Package().ImageArea();
    for (uint32_t offset = 0; offset < ImageSize; offset += kChunkSize) {
        const uint32_t length = BlockLength(offset);
        std::copy_n(image.begin() + offset, length, ChunkBuffer.begin());
        if (!WriteBuffer(offset, ChunkBuffer, length, protocol::kControlData)) {
            AppendStatus(kFailed);
            return false;
        }
        ProgressBar.StepIt();
    }
    return true;
}

bool TFlashForm::EnterCriticalState() {
    BeginPhase(kCriticalPhase);
    if (!EntryCritical()) {
        AppendStatus(kFailed);
        return false;
    }
    return true;
}

bool TFlashForm::VerifyDram() {
    BeginPhase(kVerifyPhase);
    if (VerifyProfile && !ReadVerifyProfile(ProfileCopy)) {
        AppendStatus(kProfileCheckFailed);
        return false;
    }
    ProgressBar.SetPosition(0);
    const auto image = Package().ImageArea();
    for (uint32_t offset = 0; offset < ImageSize; offset += kChunkSize) {
        const uint32_t length = BlockLength(offset);
        if (!ReadBuffer(offset, ChunkBuffer, length)) {
            AppendStatus(kReadFailed);
            return false;
        }
        if (!std::equal(ChunkBuffer.begin(), ChunkBuffer.begin() + length,
                        image.begin() + offset)) {
            AppendStatus(kCompareFailed);
            ShowMessage(kCompareMessage);
            return false;
        }
        ProgressBar.StepIt();
    }
    return true;
}

// After a failed burn the time-out stays at 180 seconds.
bool TFlashForm::Burn() {
    BeginPhase(kBurnPhase);
    ProgressBar.SetMax(kBurnBarMax);
    ProgressBar.SetPosition(kBurnBarPosition);
    ProgressBar.SetStep(0);
    CurDrive->SetTimeout(kBurnTimeout);
    const uint8_t control = FlashAll ? protocol::kControlBurnAll : protocol::kControlBurn;
    const bool burnt = WriteBuffer(0, ProfileCopy, 0, control);
    if (services_.platform.TerminationRequested()) ShowStatus(TerminationHeldDuringBurn);
    if (!burnt) {
        lastFlash_ = FlashResult::BurnFailed;
        ShowStatus(kBurnFailed);
        return false;
    }
    return true;
}

void TFlashForm::CompleteFlash(int index) {
    CurDrive->SetTimeout(kCommandTimeout);
    ProgressBar.SetPosition(ProgressBar.Max());
    ShowStatus(FlashCompleted);
    RefreshDriveEntry(index);
}

// The new device line asks the drive anew, so it shows the revision just burnt. The entry keeps
// its place, so ComboDrive stays as it is.
void TFlashForm::RefreshDriveEntry(int index) {
    ComboBox.Insert(index, CurDrive->DeviceLine());
    ComboBox.Delete(index + 1);
    ComboBox.SetItemIndex(index);
    ComboBox.Repaint();
}

void TFlashForm::OfferRestart() {
    if (Ui().MessageBox(kRestartQuestion, Application().Title(), ui::Icon::Question,
                        ui::Buttons::YesNo, ui::Question::Restart) != ui::Answer::Yes) {
        return;
    }
    // A simulated flash changed no drive of this computer: the real machine is never restarted.
    if (services_.transport.Simulated()) {
        ShowMessage(SimulatedNeedsNoRestart);
        return;
    }
    Ui().SetCursor(ui::Cursor::Default);
    const platform::RestartOutcome outcome = services_.platform.Restart();
    if (!outcome.requested) {
        Ui().MessageBox(kRestartFailed, outcome.failedStep, ui::Icon::None, ui::Buttons::Ok,
                        ui::Question::Plain);
    }
}

// Each phase begins by showing its status text; the last one begun is the phase a failure
// belongs to.
void TFlashForm::BeginPhase(const std::string& text) {
    lastPhase_ = text.substr(0, text.find_last_not_of(' ') + 1);
    ShowStatus(text);
}

void TFlashForm::ShowStatus(const std::string& text) {
    GroupBox2.SetCaption(text);
    GroupBox2.Repaint();
}

// A run stopped by a termination request failed nothing: no failure suffix.
void TFlashForm::AppendStatus(const std::string& suffix) {
    if (interrupted_) return;
    ShowStatus(GroupBox2.Caption() + suffix);
}

}  // namespace fwpak::app
