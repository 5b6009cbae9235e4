// The burns fwpak-cli flash does not send on --yes alone: each needs its own flag, which says
// the user means it. A package older than the drive's firmware or the same one again (by the
// revisions alone, whatever revisions the package accepts), a package that accepts any drive, an
// image that does not fill the image area, a drive whose flash chip matches no profile entry (an
// empty profile would be written and burnt), and a flash on a computer that runs on a low battery.
// The package and the power are judged before anything is sent; the chip is known only from the
// drive's own answer, so the flash sequence asks before it writes the empty profile, and a refusal
// ends the run there.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/FlashReport.h"
#include "package/PackageView.h"
#include "platform/Power.h"
#include "ui/terminal/TerminalBackend.h"

namespace fwpak::cli {

struct ConsentFlags {
    bool anyDrive = false;     // --allow-any-drive
    bool shortImage = false;   // --allow-short-image
    bool unknownChip = false;  // --allow-unknown-chip
    bool lowBattery = false;   // --allow-low-battery
};

// The refusal of the package (naming the flag that overrides it), or nullopt. Flags that let a
// case through are added to `allowed`.
std::optional<std::string> PackageConsentRefusal(const package::PackageView& package,
                                                 const ConsentFlags& flags,
                                                 std::vector<AllowedByFlag>& allowed);

// The refusal of a flash on a computer that runs on a low battery (platform/Power.h), naming the
// flag that overrides it, or nullopt; the flag is added to `allowed` when it let the flash on.
std::optional<std::string> PowerRefusal(const platform::PowerState& power,
                                        const ConsentFlags& flags,
                                        std::vector<AllowedByFlag>& allowed);

// Adds --allow-older or --allow-reinstall to `allowed` when that flag answered the
// confirmation's warning (the terminal's AnsweredByFlag), naming both revisions.
void NoteRevisionFlag(ui::terminal::RefusedWarning answeredByFlag,
                      const std::string& packageVersion, const std::string& driveRevision,
                      std::vector<AllowedByFlag>& allowed);

// The answer to the flash sequence's question before an empty profile is written: yes only with
// --allow-unknown-chip. It keeps the chip it was asked about for the refusal and the JSON result.
class UnknownChipConsent {
  public:
    explicit UnknownChipConsent(bool allowed) : allowed_(allowed) {}

    bool Answer(const std::array<uint8_t, 4>& flashId);

    // Whether the question was asked and refused.
    bool Refused() const { return asked_ && !allowed_; }
    // The refusal naming the flag.
    std::string RefusalText() const;
    // Adds the flag to `allowed` when it let the empty profile through.
    void NoteAllowed(std::vector<AllowedByFlag>& allowed) const;

  private:
    std::string ChipText() const;

    bool allowed_;
    bool asked_ = false;
    std::array<uint8_t, 4> flashId_{};
};

}  // namespace fwpak::cli
