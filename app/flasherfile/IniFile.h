// A reader of INI files with the private-profile rules the model database is written for:
// "[section]" lines, "key=value" lines, section and key names matched without regard to case,
// the first matching section and the first matching key within it, values trimmed of blanks
// with one pair of enclosing quotation marks (double or single) removed, and at most 2047
// characters of a value. Nothing else is interpreted: a ';' inside a value is part of it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ProfileFile.h"

namespace fwpak::app::flasherfile {

class IniFile : public platform::ProfileFile {
  public:
    static constexpr std::size_t kMaxValueLength = 2047;

    explicit IniFile(std::string_view text);

    // The file's contents parsed; nothing when it cannot be read as a file (a regular file of
    // at most the model database's limit), and then why not in `reason` when given.
    static std::optional<IniFile> Load(const std::filesystem::path& path,
                                       std::string* reason = nullptr);

    // The value of `key` in `section`, or `defaultValue` when either is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const override;

  private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    std::vector<Section> sections_;
};

}  // namespace fwpak::app::flasherfile
