// A fresh directory under the system's temporary directory, removed with everything in it when
// the test ends; and small file helpers for tests that read and write files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fwpak::test {

class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Names of the entries, sorted.
    std::set<std::string> Names() const;

  private:
    std::filesystem::path path_;
};

// The part of a file's permissions this system keeps: all of them on POSIX systems; on Windows
// only whether the file may be written (its read-only attribute).
std::filesystem::perms KeptPermissions(std::filesystem::perms permissions);
std::filesystem::perms KeptPermissions(const std::filesystem::path& path);

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::filesystem::path& path, std::string_view text);

}  // namespace fwpak::test
