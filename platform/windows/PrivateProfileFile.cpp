/*
 * Answers each lookup by asking the system's private-profile service for one value of the INI file
 * named at construction.
 */
#include "platform/windows/PrivateProfileFile.h"

#include <windows.h>

#include "platform/PathText.h"

namespace fwpak::platform::windows {

// The service looks for a bare file name in the Windows directory, so the path is made absolute
// first.
PrivateProfileFile::PrivateProfileFile(const std::filesystem::path& path)
    : path_(PathToText(std::filesystem::absolute(path))) {}

std::string PrivateProfileFile::ReadString(std::string_view section, std::string_view key,
                                           std::string_view defaultValue) const {
    const std::string sectionText(section);
    const std::string keyText(key);
    const std::string defaultText(defaultValue);
    std::string value(kMaxValueLength + 1, '\0');
    const DWORD length =
        GetPrivateProfileStringA(sectionText.c_str(), keyText.c_str(), defaultText.c_str(),
                                 value.data(), static_cast<DWORD>(value.size()), path_.c_str());
    // The returned length leaves out the terminating null, so a 2048-byte buffer yields at most
    // 2047 characters.
    value.resize(length);
    return value;
}

}  // namespace fwpak::platform::windows
