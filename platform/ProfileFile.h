// An INI file read by the private-profile rules: sections in square brackets, "key=value"
// lines, names matched without regard to case. The system's own service where it has one
// (Platform::OpenProfileFile), the portable reader elsewhere.
#pragma once

#include <string>
#include <string_view>

namespace fwpak::platform {

class ProfileFile {
  public:
    virtual ~ProfileFile() = default;

    // The value of `key` in `section`, or `defaultValue` when either is missing.
    virtual std::string ReadString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const = 0;
};

}  // namespace fwpak::platform
