// Whole-file reads and writes over the file layer.
#include "platform/files/WholeFile.h"

#include <cerrno>
#include <cstring>

#include "platform/PathText.h"
#include "platform/files/StagedFile.h"

namespace fwpak::platform::files {

// Loads a file into memory or writes one, as a whole or not at all. ReadAll asks for exactly the
// length noted at opening and empties the buffer if fewer bytes come; ReadWholeFile opens under
// the size limit first and turns a failure into text.
bool ReadAll(const InputFile& file, ByteBuffer& into) {
    into.resize(static_cast<std::size_t>(file.Size()));
    const auto got = file.ReadAt(0, into);
    if (!got || *got != into.size()) {
        into.clear();
        return false;
    }
    return true;
}

WholeFile ReadWholeFile(const std::filesystem::path& path, const SizeLimit& limit) {
    WholeFile result;
    InputFile file;
    if (std::string reason = file.Open(path, limit); !reason.empty()) {
        result.error = PathToText(path) + ": " + reason;
        return result;
    }
    if (!ReadAll(file, result.bytes)) result.error = PathToText(path) + ": " + std::strerror(EIO);
    return result;
}

std::optional<std::string> WriteWholeFile(const std::filesystem::path& path,
                                          std::span<const uint8_t> bytes,
                                          std::filesystem::perms permissions) {
    StagedFile out(path);
    // The chain stops at the first step that fails. The reason is read while out still exists; its
    // destructor then removes the partial file.
    if (out.Create() && out.Write(bytes) && out.Commit(permissions)) return std::nullopt;
    const std::string reason = out.FailureReason();
    return PathToText(path) + (reason.empty() ? "" : ": " + reason);
}

}  // namespace fwpak::platform::files
