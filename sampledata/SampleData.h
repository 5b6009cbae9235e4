// The sample data of the demo and the tests: the example model database (two models) and one
// synthetic image per flashing method, each 524,288 bytes. The images are plainly not firmware:
// a readable banner at the start, a counting pattern elsewhere, the revision they install
// (their name's first four characters) where the simulated drive reads it
// (drive/sim/ImageRevision.h) and the bytes that choose the method.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "package/FlashMethod.h"

namespace fwpak::sampledata {

inline constexpr std::size_t kSampleImageSize = 524288;
inline constexpr const char* kSampleBanner = "FWPAK SYNTHETIC TEST IMAGE - NOT FIRMWARE";
inline constexpr const char* kSampleDatabaseName = "Fwpak.INI";

struct SampleImage {
    const char* fileName;  // its first four characters are the revision it installs
    package::FlashMethod method;
    int model;  // the database model whose mask lists it
};

// A1B3.BIN (critical-state method, model 0), A1C5.BIN (profile method, model 0),
// B5A2.BIN (plain download, model 1).
const std::vector<SampleImage>& SampleImages();

// The example database: CDW-4816 (A1*.BIN) and CDW-5224 (B5*.BIN, any revision, FLASH-ALL).
std::string_view SampleDatabaseText();

std::vector<uint8_t> MakeSampleImage(std::string_view revision, package::FlashMethod method);

// Writes the database as Fwpak.INI and the images into `directory` (made when missing). False
// with `error` set when a file cannot be written.
bool WriteSampleData(const std::filesystem::path& directory, std::string& error);

}  // namespace fwpak::sampledata
