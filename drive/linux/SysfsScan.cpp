/*
 * Walks sysfs to find the optical drives and the generic device that belongs to each. An entry
 * counts when its name is "sr" plus a number and its SCSI type matches. The resulting index ties
 * the functions together: it becomes a character for the drive list, and KernelName turns it back
 * into the directory that GenericDeviceName looks in. A directory that cannot be opened gives an
 * empty result instead of an exception.
 */
#include "drive/linux/SysfsScan.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace fwpak::drive::linuxos {

namespace {

constexpr unsigned kDigits = 10;

// "sr12" -> 12; anything else (sr, sr1a, sda, srx) -> nullopt.
std::optional<unsigned> SrIndex(const std::string& name) {
    constexpr std::string_view kPrefix = "sr";
    if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) {
        return std::nullopt;
    }
    const char* first = name.data() + kPrefix.size();
    const char* last = name.data() + name.size();
    unsigned index = 0;
    const auto [end, error] = std::from_chars(first, last, index);
    // Parsing "sr1a" stops at the 'a', before the end, and a number too large for unsigned reports
    // an error; both are refused.
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return index;
}

// The device's SCSI peripheral type as sysfs writes it ("5\n").
std::optional<int> ScsiType(const std::filesystem::path& blockEntry) {
    std::ifstream file(blockEntry / "device" / "type");
    int type = -1;
    // A missing file fails the extraction in the same way as text that is no number.
    if (!(file >> type)) return std::nullopt;
    return type;
}

}  // namespace

std::optional<char> LetterForDrive(unsigned index) {
    if (index < kDigits) return static_cast<char>('0' + index);
    if (index < kNamedDrives) return static_cast<char>('a' + (index - kDigits));
    return std::nullopt;
}

std::optional<unsigned> DriveForLetter(char letter) {
    if (letter >= '0' && letter <= '9') return static_cast<unsigned>(letter - '0');
    // 'c' gives 10 + 2 = 12, the drive sr12.
    if (letter >= 'a' && letter <= 'z') return kDigits + static_cast<unsigned>(letter - 'a');
    return std::nullopt;
}

std::string KernelName(unsigned index) {
    return "sr" + std::to_string(index);
}

std::vector<unsigned> FindOpticalDrives(const std::filesystem::path& sysfsRoot) {
    std::vector<unsigned> drives;
    std::error_code error;
    std::filesystem::directory_iterator entries(sysfsRoot / "class" / "block", error);
    if (error) return drives;
    for (const auto& entry : entries) {
        const auto index = SrIndex(entry.path().filename().string());
        if (!index) continue;
        // An empty optional never equals a value, so an entry whose type cannot be read is left
        // out.
        if (ScsiType(entry.path()) == kScsiTypeCdDvd) drives.push_back(*index);
    }
    // Directory iteration has no defined order.
    std::sort(drives.begin(), drives.end());
    return drives;
}

std::optional<std::string> GenericDeviceName(const std::filesystem::path& sysfsRoot,
                                             unsigned drive) {
    std::error_code error;
    std::filesystem::directory_iterator entries(
        sysfsRoot / "class" / "block" / KernelName(drive) / "device" / "scsi_generic", error);
    // An iterator equal to the default one is at its end: the directory exists but is empty, and
    // must not be dereferenced.
    if (error || entries == std::filesystem::directory_iterator()) return std::nullopt;
    return entries->path().filename().string();
}

}  // namespace fwpak::drive::linuxos
