/*
 * Builds the sample files in memory and writes them to a directory. WriteSampleData makes the
 * directory, writes the database text, then builds and writes one image after another, stopping at
 * the first file that fails and leaving the earlier ones in place. File names, database masks and
 * image contents depend on each other: a name's first four characters become the revision inside
 * the image, and its start must fit a BINMask in the database.
 */
#include "sampledata/SampleData.h"

#include <algorithm>
#include <span>
#include <system_error>

#include "drive/sim/ImageRevision.h"
#include "platform/files/WholeFile.h"

namespace fwpak::sampledata {

namespace {

// The places where a drive family's marker 05 80 may stand; only the chosen one holds it.
constexpr std::size_t kMarkerOffsets[] = {0x4000, 0x4008, 0x14000, 0x1100};
constexpr std::size_t kProfileMarkerOffset = 0x14000;
constexpr std::size_t kProfileModelOffset = 0x14010;
constexpr std::size_t kCriticalMarkerOffset = 0x1100;
constexpr auto kSamplePermissions =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
    std::filesystem::perms::group_read | std::filesystem::perms::others_read;

// Does not check the range: offset plus the text's length must stay within the image, which is not
// enlarged.
void Put(std::vector<uint8_t>& image, std::size_t offset, std::string_view text) {
    std::copy(text.begin(), text.end(), image.begin() + static_cast<long>(offset));
}

// Written aside and renamed into place when whole: a full disk leaves no truncated sample.
bool WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
               std::string& error) {
    const auto failure = platform::files::WriteWholeFile(path, bytes, kSamplePermissions);
    if (failure) error = "cannot write " + *failure;
    return !failure;
}

}  // namespace

const std::vector<SampleImage>& SampleImages() {
    static const std::vector<SampleImage> images = {
        {"A1B3.BIN", package::FlashMethod::Critical, 0},
        {"A1C5.BIN", package::FlashMethod::Profile, 0},
        {"B5A2.BIN", package::FlashMethod::Plain, 1},
    };
    return images;
}

// The view refers to a string literal, so it stays valid for the whole run.
std::string_view SampleDatabaseText() {
    return "[MODEL00]\n"
           "Model=CDW-4816\n"
           "Inquiry=NORDA   CDW-4816\n"
           "FW-Range=A100-A1ZZ\n"
           "BINMask=A1*.BIN\n"
           "Vendor=NORDA\n"
           "Note=RELEASE\n"
           "\n"
           "[MODEL01]\n"
           "Model=CDW-5224\n"
           "Inquiry=NORDA   CDW-5224\n"
           "FW-Range=---------\n"
           "BINMask=B5*.BIN\n"
           "Vendor=NORDA\n"
           "Note=FLASH-ALL\n";
}

std::vector<uint8_t> MakeSampleImage(std::string_view revision, package::FlashMethod method) {
    std::vector<uint8_t> image(kSampleImageSize);
    // A counting pattern that changes every 256 bytes, so no two blocks look alike.
    for (std::size_t i = 0; i < image.size(); ++i) {
        // For example, byte 0x1234 becomes 0x34 ^ 0x12 ^ 0x5A = 0x7C.
        image[i] = static_cast<uint8_t>((i & 0xFF) ^ ((i >> 8) & 0xFF) ^ 0x5A);
    }
    // Must come before the banner is put in, since it zeroes the start of the image.
    std::fill_n(image.begin(), drive::sim::kImageRevisionOffset, uint8_t{0});
    Put(image, 0, kSampleBanner);
    Put(image, drive::sim::kImageRevisionOffset, revision.substr(0, 4));
    // Clears what the pattern left at the marker places, so a plain image has no marker and the
    // others get just the one set below.
    for (const auto offset : kMarkerOffsets) {
        image[offset] = 0;
        image[offset + 1] = 0;
    }
    if (method == package::FlashMethod::Profile) {
        image[kProfileMarkerOffset] = 0x05;
        image[kProfileMarkerOffset + 1] = 0x80;
        Put(image, kProfileModelOffset, "COMBO");
    } else if (method == package::FlashMethod::Critical) {
        image[kCriticalMarkerOffset] = 0x05;
        image[kCriticalMarkerOffset + 1] = 0x80;
    }
    return image;
}

bool WriteSampleData(const std::filesystem::path& directory, std::string& error) {
    std::error_code made;
    // With an error code this does not throw on a file system error; a directory that could not be
    // made shows up as the failure of the first write.
    std::filesystem::create_directories(directory, made);
    const auto database = SampleDatabaseText();
    const std::span<const uint8_t> text(reinterpret_cast<const uint8_t*>(database.data()),
                                        database.size());
    if (!WriteFile(directory / kSampleDatabaseName, text, error)) {
        return false;
    }
    for (const auto& sample : SampleImages()) {
        const auto image =
            MakeSampleImage(std::string_view(sample.fileName).substr(0, 4), sample.method);
        if (!WriteFile(directory / sample.fileName, image, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace fwpak::sampledata
