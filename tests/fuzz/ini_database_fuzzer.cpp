// Fuzzes the INI reader and the model database read from it. The input is the database file.
// Properties: a value never runs past its line or its length limit; sections and keys match
// without regard to ASCII case; the database read from the file is exactly the sections
// MODEL00 on as the INI reader answers them, and its package values have the header's widths.
#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/flasherfile/IniFile.h"
#include "app/flasherfile/ModelDatabase.h"
#include "common/AsciiCase.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/FakePlatform.h"

namespace {

using namespace fwpak;
using app::flasherfile::IniFile;
using fuzz::Require;

// The order matters: the model loop below pairs kKeys[k] with read[k], so a key added or moved
// here needs the same change in that array.
constexpr const char* kKeys[] = {"Model", "Inquiry", "FW-Range", "BINMask", "Vendor", "Note"};

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = text::AsciiLower(c);
    return out;
}

// The process id in the name keeps fuzz processes running side by side from overwriting each
// other's file. The path is built once, and each input then replaces the file's contents.
const std::filesystem::path& DatabasePath() {
    static const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                              ("fwpak-fuzz-" + std::to_string(::getpid()) + ".INI");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::AsText({data, size});
    const IniFile ini(text);

    for (int index = 0; index < 3; ++index) {
        const std::string section = app::flasherfile::ModelSectionName(index);
        for (const char* key : kKeys) {
            // A missing key yields the default "FAIL". The differently cased lookups and the
            // database comparison below pass the same default, so an absent key compares equal
            // instead of raising a false alarm.
            const std::string value = ini.ReadString(section, key, "FAIL");
            Require(value.size() <= IniFile::kMaxValueLength, "a value keeps to its limit");
            Require(value.find('\n') == std::string::npos, "a value keeps to its line");
            Require(
                ini.ReadString(Lower(section), Lower(key), "FAIL") == value &&
                    ini.ReadString(text::UpperCase(section), text::UpperCase(key), "FAIL") == value,
                "sections and keys match without ASCII case");
        }
    }

    {
        // The inner block closes the stream, which flushes it before ReadModelDatabase opens the
        // path. Truncation matters because the file is reused: a 10-byte input after a 500-byte
        // one would otherwise keep 490 old bytes.
        std::ofstream out(DatabasePath(), std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const platform::FakePlatform system;
    const auto database = app::flasherfile::ReadModelDatabase(DatabasePath(), system);
    // Together with the next check this covers both outcomes: success needs at least one model,
    // failure needs an error text.
    Require(!database.Ok() || !database.models.empty(), "a database read has models");
    Require(database.Ok() || !database.error.empty(), "a database not read says why");
    Require(database.models.size() <= app::flasherfile::kMaxModels, "at most 100 models");
    // The position in the list doubles as the section number, so models[2] must come from the
    // section named for 2. A reader that skipped a section and carried on would fail the
    // comparison below.
    for (std::size_t i = 0; i < database.models.size(); ++i) {
        const auto& model = database.models[i];
        const std::string section = app::flasherfile::ModelSectionName(static_cast<int>(i));
        const std::string read[] = {model.model,   model.inquiry, model.fwRange,
                                    model.binMask, model.vendor,  model.note};
        for (std::size_t k = 0; k < std::size(kKeys); ++k) {
            Require(read[k] == ini.ReadString(section, kKeys[k], "FAIL"),
                    "the database holds what the INI reader reads");
            Require(read[k] != app::flasherfile::kMissingValue, "a model has every key");
        }
        const auto written = app::flasherfile::NormalisedForPackage(model);
        // Inquiry must be exactly 24 characters, so a shorter text has to come back padded, while
        // the other fields are only capped.
        Require(written.inquiry.size() == 24, "Inquiry is written 24 wide");
        Require(written.model.size() <= 24 && written.fwRange.size() <= 24 &&
                    written.vendor.size() <= 24 && written.note.size() <= 24,
                "text fields are cut to 24");
        // The entry is compared with the model as read, not with its normalised copy, so padding
        // or cutting must not show in it.
        Require(app::flasherfile::DropDownEntry(model) == model.fwRange + " " + model.inquiry,
                "the drop-down entry is FW-Range and Inquiry");
    }
    return 0;
}
