/*
 * Decides whether a flash with an added risk may go on without its own flag, and keeps a record of
 * the flags that mattered. The package and power checks return a refusal text to stop the run, or
 * nullopt to let it continue. When a flag overrides a refusal, its name and a description of the
 * case are appended to the caller's list, in the entry type the flash report prints. The chip
 * check is split in two: Answer is called during the flash, and the other methods turn what it
 * stored into text afterwards.
 */
#include "cli/FlashConsent.h"

#include "common/TextFormat.h"
#include "package/PackageLayout.h"

namespace fwpak::cli {

namespace {

// AddConsentFlags spells the first four names again when it registers them. Change both together,
// or a refusal will name a flag the command line does not accept.
const char* const kAnyDriveFlag = "--allow-any-drive";
const char* const kShortImageFlag = "--allow-short-image";
const char* const kUnknownChipFlag = "--allow-unknown-chip";
const char* const kLowBatteryFlag = "--allow-low-battery";
const char* const kOlderFlag = "--allow-older";
const char* const kReinstallFlag = "--allow-reinstall";

}  // namespace

// Checks run in order and the first refusal wins, so a package with both cases names only one
// missing flag at a time. `allowed` may already hold the any-drive entry when the short image is
// then refused.
std::optional<std::string> PackageConsentRefusal(const package::PackageView& package,
                                                 const ConsentFlags& flags,
                                                 std::vector<AllowedByFlag>& allowed) {
    if (package.AcceptsAnyDrive()) {
        const std::string what =
            "a package that accepts any drive (Inquiry \"--\"): the chosen drive is flashed "
            "whatever it is";
        if (!flags.anyDrive) return what + "; add " + kAnyDriveFlag + " to flash it";
        allowed.push_back({kAnyDriveFlag, what});
    }
    // An empty image, or one longer than the area, is bad input: refused before this.
    const uint32_t size = package.ImageSize();
    // The comparison is strict: with an area of 524288 bytes, an image of 524287 needs the flag
    // and one of 524288 does not.
    if (size > 0 && size < package::kImageAreaSize) {
        const std::string what = "an image of " + std::to_string(size) +
                                 " bytes, which does not fill the image area (" +
                                 std::to_string(package::kImageAreaSize) + " bytes)";
        if (!flags.shortImage) {
            return "the package holds " + what + "; add " + kShortImageFlag + " to flash it";
        }
        allowed.push_back({kShortImageFlag, what});
    }
    return std::nullopt;
}

std::optional<std::string> PowerRefusal(const platform::PowerState& power,
                                        const ConsentFlags& flags,
                                        std::vector<AllowedByFlag>& allowed) {
    // Returning before the flag is looked at keeps --allow-low-battery out of the record when the
    // power gave no reason to refuse.
    if (!platform::BatteryTooLowForAFlash(power)) return std::nullopt;
    // A charge that was read is below the safe level; one that could not be read is not said to be.
    const std::string below = power.batteryPercent
                                  ? "below " + std::to_string(platform::kSafeBatteryPercent) + " %"
                                  : std::string();
    if (flags.lowBattery) {
        // The bracketed limit appears only when a percentage was read; otherwise the battery text
        // stands alone.
        allowed.push_back({kLowBatteryFlag, "a flash with the computer " +
                                                platform::BatteryText(power) +
                                                (below.empty() ? "" : " (" + below + ")")});
        return std::nullopt;
    }
    return "the computer runs " + platform::BatteryText(power) +
           (below.empty() ? "" : ", " + below) +
           ": a flash cut off by an empty battery leaves the drive without working firmware; "
           "connect the mains and try again, or add " +
           kLowBatteryFlag + " to flash anyway";
}

void NoteRevisionFlag(ui::terminal::RefusedWarning answeredByFlag,
                      const std::string& packageVersion, const std::string& driveRevision,
                      std::vector<AllowedByFlag>& allowed) {
    // None adds nothing, so the list names a revision flag only when it answered a warning.
    switch (answeredByFlag) {
        case ui::terminal::RefusedWarning::Older:
            allowed.push_back({kOlderFlag, "the package's firmware " + packageVersion +
                                               ", older than the drive's " + driveRevision});
            break;
        case ui::terminal::RefusedWarning::Reinstall:
            allowed.push_back({kReinstallFlag, "the package's firmware " + packageVersion +
                                                   " again, which the drive has already"});
            break;
        case ui::terminal::RefusedWarning::None:
            break;
    }
}

// The chip is stored whatever the answer is, because the refusal and the record are both built
// from it later. Another call replaces the chip of the one before.
bool UnknownChipConsent::Answer(const std::array<uint8_t, 4>& flashId) {
    asked_ = true;
    flashId_ = flashId;
    return allowed_;
}

std::string UnknownChipConsent::ChipText() const {
    std::string id;
    // The separator is added only once `id` has text, so four bytes give four groups with three
    // spaces between them.
    for (const uint8_t byte : flashId_) id += (id.empty() ? "" : " ") + text::Hex(byte, 2);
    return "the drive's flash chip (" + id + ")";
}

// Meaningful only once Refused() is true; before Answer the id would be printed from the
// zero-initialised bytes.
std::string UnknownChipConsent::RefusalText() const {
    return ChipText() +
           " matches no entry of the profile table: an empty profile would be written and "
           "burnt; nothing was written to the drive; add " +
           kUnknownChipFlag + " to flash it";
}

void UnknownChipConsent::NoteAllowed(std::vector<AllowedByFlag>& allowed) const {
    // Both conditions are needed: a flag that was given but never asked about let nothing through
    // and must not be reported.
    if (!asked_ || !allowed_) return;
    allowed.push_back({kUnknownChipFlag, "an empty profile written and burnt: " + ChipText() +
                                             " matches no entry of the profile table"});
}

}  // namespace fwpak::cli
