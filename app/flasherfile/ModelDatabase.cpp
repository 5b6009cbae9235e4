#include "app/flasherfile/ModelDatabase.h"

#include <limits>
#include <memory>

#include "app/flasherfile/IniFile.h"
#include "common/TextFormat.h"
#include "platform/PathText.h"
#include "platform/files/Files.h"

namespace fwpak::app::flasherfile {

namespace {

bool IsMissing(const std::string& value) {
    return value == kMissingValue;
}

// The keys of a section after Model, in the order they are tested.
bool AnyOtherKeyMissing(const ModelEntry& entry) {
    return IsMissing(entry.inquiry) || IsMissing(entry.fwRange) || IsMissing(entry.binMask) ||
           IsMissing(entry.vendor) || IsMissing(entry.note);
}

// The keys of a section, by name, in the order they are tested.
struct SectionKey {
    const char* name;
    std::string ModelEntry::*value;
};
constexpr SectionKey kSectionKeys[] = {
    {"Model", &ModelEntry::model},      {"Inquiry", &ModelEntry::inquiry},
    {"FW-Range", &ModelEntry::fwRange}, {"BINMask", &ModelEntry::binMask},
    {"Vendor", &ModelEntry::vendor},    {"Note", &ModelEntry::note},
};
constexpr std::size_t kPackageFieldWidth = 24;

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// "MODEL01 has no Inquiry, BINMask": the keys the section lacks, which end the list there.
std::string MissingKeysWarning(const std::string& section, const ModelEntry& entry) {
    std::string missing;
    for (const auto& key : kSectionKeys) {
        if (!IsMissing(entry.*key.value)) continue;
        missing += (missing.empty() ? "" : ", ") + std::string(key.name);
    }
    return section + " has no " + missing +
           " (a model needs Model, Inquiry, FW-Range, BINMask, Vendor and Note)";
}

// The model sections after the one without a Model, which the list never reaches.
std::string IgnoredSectionsWarning(const platform::ProfileFile& file, int end) {
    std::string ignored;
    for (int index = end + 1; index < kMaxModels; ++index) {
        const std::string section = ModelSectionName(index);
        if (IsMissing(file.ReadString(section, "Model", kMissingValue))) continue;
        ignored += (ignored.empty() ? "" : ", ") + section;
    }
    if (ignored.empty()) return {};
    return ignored + " ignored: the models end at " + ModelSectionName(end) +
           ", which has no Model";
}

// The values a flasher's package holds in 24 characters and that are longer.
void AddCutFieldWarnings(const std::string& section, const ModelEntry& entry,
                         std::vector<std::string>& warnings) {
    for (const auto& key : kSectionKeys) {
        if (key.value == &ModelEntry::binMask) continue;  // not written into the package
        const std::string& value = entry.*key.value;
        if (value.size() <= kPackageFieldWidth) continue;
        warnings.push_back(section + " " + key.name + " " + Quoted(value) + " is cut to " +
                           std::to_string(kPackageFieldWidth) + " characters in a flasher");
    }
}

ModelEntry ReadSection(const platform::ProfileFile& file, const std::string& section) {
    return {file.ReadString(section, "Model", kMissingValue),
            file.ReadString(section, "Inquiry", kMissingValue),
            file.ReadString(section, "FW-Range", kMissingValue),
            file.ReadString(section, "BINMask", kMissingValue),
            file.ReadString(section, "Vendor", kMissingValue),
            file.ReadString(section, "Note", kMissingValue)};
}

// Nothing when no readable file stands at the path, and then why not in `loadFailure`. Where the
// system has a private-profile service, that service answers the reads of any regular file that
// opens, whatever its length: it reads the file itself, and a database it reads is never
// reported as not loaded. Elsewhere the program's own reader takes the file, up to a database's
// size limit (which keeps a huge file out of this program's memory).
std::unique_ptr<platform::ProfileFile> OpenDatabase(const std::filesystem::path& path,
                                                    const platform::Platform& system,
                                                    std::string* loadFailure) {
    if (auto file = system.OpenProfileFile(path)) {
        platform::files::InputFile input;
        const std::string refused = input.Open(path, {std::numeric_limits<uint64_t>::max(),
                                                      platform::files::kModelDatabaseLimit.kind});
        if (refused.empty()) return file;
        if (loadFailure != nullptr) *loadFailure = refused;
        return nullptr;
    }
    auto portable = IniFile::Load(path, loadFailure);
    if (!portable) return nullptr;
    return std::make_unique<IniFile>(std::move(*portable));
}

}  // namespace

std::filesystem::path ModelDatabasePath(const std::filesystem::path& executable) {
    auto path = executable;
    path.replace_extension(".INI");
    return path;
}

std::string ModelSectionName(int index) {
    const char digits[] = {static_cast<char>('0' + (index / 10) % 10),
                           static_cast<char>('0' + index % 10), '\0'};
    return std::string("MODEL") + digits;
}

ModelDatabase ReadModelDatabase(const std::filesystem::path& databasePath,
                                const platform::Platform& system) {
    ModelDatabase database;
    const auto file = OpenDatabase(databasePath, system, &database.loadFailure);
    if (!file) {
        database.error = "Can't load " + platform::PathToText(databasePath);
        return database;
    }

    bool stoppedInsideSection = false;
    std::string section;
    int index = 0;
    for (; index < kMaxModels; ++index) {
        section = ModelSectionName(index);
        const ModelEntry entry = ReadSection(*file, section);
        if (IsMissing(entry.model)) {
            if (index == 0) {
                database.warnings.push_back("the database has no " + section +
                                            " section with a Model");
            }
            break;
        }
        if (AnyOtherKeyMissing(entry)) {
            stoppedInsideSection = true;
            database.warnings.push_back(MissingKeysWarning(section, entry));
            break;
        }
        AddCutFieldWarnings(section, entry, database.warnings);
        database.models.push_back(entry);
    }
    if (!stoppedInsideSection && index < kMaxModels) {
        if (const std::string ignored = IgnoredSectionsWarning(*file, index); !ignored.empty()) {
            database.warnings.push_back(ignored);
        }
    }
    if (database.models.empty() || stoppedInsideSection) {
        database.error = platform::PathToText(databasePath) + " > Session " + section + " error!";
    }
    return database;
}

std::string DropDownEntry(const ModelEntry& model) {
    return model.fwRange + " " + model.inquiry;
}

ModelEntry NormalisedForPackage(const ModelEntry& model) {
    constexpr std::size_t kWidth = kPackageFieldWidth;
    return {text::AtMost(model.model, kWidth),   text::LeftAligned(model.inquiry, kWidth),
            text::AtMost(model.fwRange, kWidth), model.binMask,
            text::AtMost(model.vendor, kWidth),  text::AtMost(model.note, kWidth)};
}

}  // namespace fwpak::app::flasherfile
