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
    for (int index = 0; index < kMaxModels; ++index) {
        section = ModelSectionName(index);
        const ModelEntry entry = ReadSection(*file, section);
        if (IsMissing(entry.model)) break;
        if (AnyOtherKeyMissing(entry)) {
            stoppedInsideSection = true;
            break;
        }
        database.models.push_back(entry);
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
    constexpr std::size_t kFieldText = 24;
    return {text::AtMost(model.model, kFieldText),   text::LeftAligned(model.inquiry, kFieldText),
            text::AtMost(model.fwRange, kFieldText), model.binMask,
            text::AtMost(model.vendor, kFieldText),  text::AtMost(model.note, kFieldText)};
}

}  // namespace fwpak::app::flasherfile
