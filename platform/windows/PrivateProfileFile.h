// An INI file read through the system's private-profile service (GetPrivateProfileStringA).
#pragma once

#include <filesystem>
#include <string>

#include "platform/ProfileFile.h"

namespace fwpak::platform::windows {

class PrivateProfileFile : public ProfileFile {
  public:
    // Values are read up to this many characters.
    static constexpr unsigned kMaxValueLength = 2047;

    explicit PrivateProfileFile(const std::filesystem::path& path);

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const override;

  private:
    std::string path_;  // full path in the ANSI code page
};

}  // namespace fwpak::platform::windows
