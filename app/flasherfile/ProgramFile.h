// Reading a program file's package region without holding the program: the key-word is found
// by reading the file through a small window, then only the region is read. A file without a
// key-word (a raw firmware image) is read whole when the caller asks for its bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "package/KeyWordSearch.h"
#include "package/PackageFile.h"
#include "platform/files/Files.h"

namespace fwpak::app::flasherfile {

// The window through which a file is searched for its key-word.
inline constexpr std::size_t kKeyWordWindow = 64 * 1024;

package::FileScan FindKeyWordInFile(const platform::files::InputFile& file,
                                    std::span<const uint8_t> keyWord);

// The kind of the open program whose key-word stands at `position`: a template or a flasher,
// told by the header and the image area's first bytes. Nothing on a read error.
std::optional<package::FileKind> ProgramKindAt(const platform::files::InputFile& file,
                                               uint64_t position);

enum class RegionExtent {
    Kind,           // the header and the image area's first bytes: enough to tell a template
                    // from a flasher
    ImageArea,      // the header and the image area (what the flasher's start-up reads)
    PackagedImage,  // the header and the image as long as the header says, when longer
};

struct ProgramFileRead {
    std::optional<package::PackageFile> file;
    std::string error;  // "PATH: reason"; empty when read
    bool Ok() const { return file.has_value(); }
};

// Reads `path` (a regular file within the program limit) as a package file. `imageBytes`:
// a file without a key-word is read whole (it is an image), else only measured.
ProgramFileRead ReadProgramFile(const std::filesystem::path& path, std::span<const uint8_t> keyWord,
                                RegionExtent extent, bool imageBytes);

// The edition tag (package/EditionTag.h) of the program at `path`, read through a small window
// up to the tag and never taken from `file`'s package region. Nothing when the file carries no
// tag or can't be read.
std::optional<int> ReadEditionTag(const std::filesystem::path& path,
                                  const package::PackageFile& file);

}  // namespace fwpak::app::flasherfile
