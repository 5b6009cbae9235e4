/*
 * Parses INI text once into a list of sections and answers lookups from that list. Load reads a
 * file and hands its bytes to the constructor, which copies what it keeps; ReadString then walks
 * the list. Repeated sections and keys are all stored in file order, and the lookup makes the
 * first one win. Lines that fit neither form are skipped without an error.
 */
#include "app/flasherfile/IniFile.h"

#include "common/AsciiCase.h"
#include "platform/files/WholeFile.h"

namespace fwpak::app::flasherfile {

namespace {

bool IsBlank(char c) {
    // Lines are split at '\n' alone, so the '\r' here is what strips the rest of a CRLF line end.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// One pair of matching quotation marks around the whole value is removed; the text inside
// keeps its blanks.
std::string_view Unquoted(std::string_view value) {
    // The size test keeps a lone quotation mark from matching itself as both ends; it stays as the
    // value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

IniFile::IniFile(std::string_view text) {
    Section* current = nullptr;  // keys before the first section belong to none
    while (!text.empty()) {
        const auto newline = text.find('\n');
        const auto line = Trimmed(text.substr(0, newline));
        // The last line may have no newline. Adding 1 to npos would give 0, the text would never
        // shrink and the loop would not end.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

        if (!line.empty() && line.front() == '[') {
            // The last bracket closes the name, so "[A]B]" names "A]B" and text behind it is
            // ignored. A line without one leaves `current` alone, so later keys still join the
            // previous section.
            const auto close = line.rfind(']');
            if (close == std::string_view::npos) continue;  // not a section line
            sections_.push_back({std::string(Trimmed(line.substr(1, close - 1))), {}});
            // Taken anew after each push_back, which may move the sections and leave the old
            // pointer dangling.
            current = &sections_.back();
            continue;
        }
        // The first '=' splits the line, so "a=b=c" is key "a" with value "b=c".
        const auto equals = line.find('=');
        if (current == nullptr || equals == std::string_view::npos) continue;
        // Trimming comes before unquoting, so the blanks inside the quotation marks survive. The
        // length limit is applied after both, so the marks don't count towards it.
        const auto value = Unquoted(Trimmed(line.substr(equals + 1)));
        current->entries.push_back({std::string(Trimmed(line.substr(0, equals))),
                                    std::string(value.substr(0, kMaxValueLength))});
    }
}

std::optional<IniFile> IniFile::Load(const std::filesystem::path& path, std::string* reason) {
    const auto file = platform::files::ReadWholeFile(path, platform::files::kModelDatabaseLimit);
    if (!file.Ok()) {
        if (reason) *reason = file.error;
        return std::nullopt;
    }
    // The view points into `file`, which ends with this function; the constructor's string copies
    // make that sound.
    return IniFile(
        std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    for (const auto& candidate : sections_) {
        if (!text::EqualIgnoringCase(candidate.name, section)) continue;
        for (const auto& entry : candidate.entries) {
            // A key that is present with an empty value returns the empty string, not the default.
            if (text::EqualIgnoringCase(entry.key, key)) return entry.value;
        }
        break;  // only the first section of that name is searched
    }
    return std::string(defaultValue);
}

}  // namespace fwpak::app::flasherfile
