// Whole-file reads over the file layer, and the texts of its refusals.
#include "platform/files/WholeFile.h"

#include <cerrno>
#include <cstring>

#include "platform/PathText.h"

namespace fwpak::platform::files {

std::string TooLargeReason(uint64_t size, const SizeLimit& limit) {
    return std::to_string(size) + " bytes, more than " + limit.kind + " may hold (" +
           std::to_string(limit.bytes) + ")";
}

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

}  // namespace fwpak::platform::files
