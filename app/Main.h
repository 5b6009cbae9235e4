// The main window, TFlashForm: start-up in both modes, drive eligibility, the flash sequence,
// the drive buffer protocol, flash profiles, image classification, the model database and the
// package builder. It sees only our form layer, drive channel, package view and platform.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/Edition.h"
#include "app/FlashResult.h"
#include "drive/Cddrives.h"
#include "package/PackageView.h"
#include "platform/Platform.h"
#include "ui/Application.h"
#include "ui/FlashFormLayout.h"

namespace fwpak::app {

// What the window works with. All references outlive the window.
struct FormServices {
    ui::Application& application;
    platform::Platform& platform;
    drive::Transport& transport;
    package::PackageView package;  // the program's own region, or one found in a file
    Edition edition;
};

class TFlashForm : public drive::DriveMessages {
  public:
    static constexpr int kComboDriveEntries = 20;
    static constexpr uint32_t kIoBufferSize = 16384;
    static constexpr uint32_t kChunkSize = 16384;

    // Constructs the window and runs FormCreate, before the window is shown.
    explicit TFlashForm(FormServices services);
    ~TFlashForm() override;
    TFlashForm(const TFlashForm&) = delete;
    TFlashForm& operator=(const TFlashForm&) = delete;

    // Event handlers.
    void FormCreate();
    void FormDestroy();
    void ComboBoxChange();
    void FileListBox1Click();
    void FlashButtonClick();

    // Operations.
    bool WriteE2(std::span<const uint8_t> data, uint16_t address, uint8_t count);
    bool WriteBuffer(uint32_t offset, std::span<const uint8_t> data, uint32_t length,
                     uint8_t control);
    bool ReadBuffer(uint32_t offset, std::span<uint8_t> destination, uint32_t length);
    bool SetupFlashProfile(std::span<uint8_t> buffer);
    bool ReadVerifyProfile(std::span<const uint8_t> profile);
    bool EntryCritical();
    bool CheckDisc();
    bool RetriveINI();
    bool NewBuildFlashProgram();
    bool CheckNewFormatBIN();
    bool CheckCondition();

    // The window's controls.
    ui::FlashFormControls Controls;
    ui::Control& Panel1;
    ui::Control& SelectDriveLabel;
    ui::ComboBox& ComboBox;
    ui::FileListBox& FileListBox1;
    ui::Control& GroupBox2;
    ui::ProgressBar& ProgressBar;
    ui::Button& FlashButton;

    // Start-up and eligibility.
    uint8_t TemplateMode = 0;
    std::string VendorName;
    std::string ModelName;
    std::string RevRange;
    std::string RevLow;
    std::string RevHigh;
    std::string InquiryId;
    std::array<int32_t, kComboDriveEntries> ComboDrive{};
    int ComboDriveCount = 0;  // entries of ComboDrive in use, in step with the drive list
    std::unique_ptr<drive::CDDrives> Drives;
    std::vector<uint8_t> IoBuffer;  // empty until allocated
    drive::CDDrive* CurDrive = nullptr;
    std::array<uint8_t, 12> Cdb{};

    // Flash sequence.
    uint8_t FlashAll = 0;
    std::vector<uint8_t> ChunkBuffer;
    std::vector<uint8_t> ProfileCopy;

    // Flash profiles.
    uint8_t VerifyProfile = 0;
    uint32_t ProfileSize = 0;
    uint32_t ProfileCodeOffset = 0;
    uint32_t ProfileHeaderSize = 0;

    // Image classification.
    uint8_t CriticalMethod = 0;
    uint8_t ProfileMethod = 0;
    uint32_t ImageSize = 0;

    // Template mode.
    std::vector<std::string> ModelList;
    std::vector<std::string> InquiryList;
    std::vector<std::string> FwRangeList;
    std::vector<std::string> BinMaskList;
    std::vector<std::string> VendorList;
    std::vector<std::string> NoteList;
    std::string ListDirectory;
    std::string BinFileName;

    // How the last click of FLASH ended, and the list entry it flashed (-1 before any).
    FlashResult LastFlash() const { return lastFlash_; }
    int FlashedEntry() const { return flashedEntry_; }
    // The last click's drive revision before the flash, and the phase that ran last (its status
    // text without the trailing blanks; empty before the first phase).
    const std::string& RevisionBeforeFlash() const { return revisionBefore_; }
    const std::string& LastPhase() const { return lastPhase_; }
    // The drive command whose failure ended the last click's run, as it was shown.
    const std::optional<FlashFailure>& LastFailure() const { return failure_; }
    // The drives start-up opened but did not offer because their list INQUIRY was refused as
    // in use (another program, or another Fwpak run, held them meanwhile): in use, not missing.
    const std::vector<drive::LeftOutDevice>& DrivesHeldWhileListed() const {
        return heldWhileListed_;
    }
    // Told of each failed drive command of a flash before its message is shown.
    std::function<void(const FlashFailure&)> OnDriveFailure;

    const package::PackageView& Package() const { return services_.package; }
    ui::Application& Application() { return services_.application; }

    // Asked before the empty profile is written (the drive's flash chip, named by the first
    // four bytes of its Read Flash ID answer, matches no entry of the profile table): false ends
    // the click there, with nothing written to the drive and the flash declined. The window asks
    // nothing: unset, the empty profile is written and burnt as ever.
    using EmptyProfileQuestion = std::function<bool(const std::array<uint8_t, 4>& flashId)>;
    void AskBeforeEmptyProfile(EmptyProfileQuestion question) {
        emptyProfileQuestion_ = std::move(question);
    }

    // drive::DriveMessages: the channel's own messages go to our message boxes.
    void ShowMessage(const std::string& text) override;
    void ShowErrorBox(const std::string& text) override;

  private:
    ui::Backend& Ui() { return services_.application.GetBackend(); }
    void Quit();

    // Start-up, flasher branch, step by step.
    void BuildPackageTexts();
    std::string WarningText() const;
    std::string SupportedDriveLines() const;
    void ListEligibleDrives(std::string& errorText);
    void StartTemplateMode();
    void TemplateComboBoxChange();
    void ClearModelLists();
    // The drop-down's selected model, when it names an entry of the model lists.
    std::optional<std::size_t> SelectedModel() const;
    void FlasherComboBoxChange();

    // The buffer protocol's common steps. TransferRoom is what a data phase may move: the size
    // of IoBuffer when it is the buffer registered with the channel, else 0. SendCommandBlock
    // sends Cdb to CurDrive and judges it; on failure it shows `prefix` and the sense text.
    uint32_t TransferRoom() const;
    bool RefuseTransfer(const std::string& prefix, uint32_t length, std::size_t room,
                        const char* roomName);
    bool SendCommandBlock(const std::string& prefix, uint8_t direction, uint32_t length);

    // Flash profiles.
    const profiles::ProfileTable& ProfileTable() const;
    bool MaySendProfileCode();
    bool EmptyProfileAgreed(const std::array<uint8_t, 4>& flashId);

    // Flash sequence steps.
    bool DriveInList(int index) const;
    bool ImageFitsItsArea() const;
    bool OpenDriveForFlash();
    // Closes the drive's exclusive open when the run ends, whichever way.
    struct ExclusiveUse {
        drive::CDDrive& drive;
        ~ExclusiveUse();
    };
    std::unique_ptr<platform::ShutdownHold> HoldOffShutdown();
    // From the first command that changes the drive to the end of the sequence, a termination
    // request does not end the process (TerminationHold). Before the burn it stops the run at
    // the next command boundary: StopBeforeCommand is true from then on, and no command of the
    // run is sent any more. The burn itself is never cut short.
    struct TerminationHold {
        platform::Platform& platform;
        explicit TerminationHold(platform::Platform& held) : platform(held) {
            platform.HoldTermination();
        }
        ~TerminationHold() { platform.ReleaseTermination(); }
        TerminationHold(const TerminationHold&) = delete;
        TerminationHold& operator=(const TerminationHold&) = delete;
    };
    bool StopBeforeCommand();
    // A warning box before the confirmation when the computer runs on a low battery.
    void WarnOfLowBattery();
    bool ConfirmFlash(const std::string& current, const std::string& next);
    // What the confirmation asks: the plain update, or a package older than the drive's firmware
    // or the same as it.
    ui::Question ConfirmationQuestion(const std::string& current, const std::string& next) const;
    std::string ConfirmationText(const std::string& current, const std::string& next) const;
    void QuietDrive();
    void SendQuietCommand(const std::array<uint8_t, 12>& cdb);
    bool RunFlashPhases();
    bool DownloadProfile();
    bool DownloadImage();
    bool EnterCriticalState();
    bool VerifyDram();
    bool Burn();
    void CompleteFlash(int index);
    void RefreshDriveEntry(int index);
    void OfferRestart();
    uint32_t BlockLength(uint32_t offset) const;
    void BeginPhase(const std::string& text);
    void ShowStatus(const std::string& text);
    void AppendStatus(const std::string& suffix);

    // The matched profile's code length without the fill byte of an odd length.
    uint32_t profileCodeLength_ = 0;
    EmptyProfileQuestion emptyProfileQuestion_;

    // Set while the commands before the burn run; `interrupted_` once a termination request
    // stopped them.
    bool beforeBurn_ = false;
    bool interrupted_ = false;

    FlashResult lastFlash_ = FlashResult::NothingEligible;
    int flashedEntry_ = -1;
    std::string revisionBefore_;
    std::string lastPhase_;
    std::optional<FlashFailure> failure_;
    std::vector<drive::LeftOutDevice> heldWhileListed_;

    FormServices services_;
};

}  // namespace fwpak::app
