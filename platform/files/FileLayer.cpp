// What both adapters of the file layer share: the text of a size refusal, and the copy through
// a buffer of this process where the system copies nothing itself.
#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/files/Files.h"

namespace fwpak::platform::files {

std::string TooLargeReason(uint64_t size, const SizeLimit& limit) {
    return std::to_string(size) + " bytes, more than " + limit.kind + " may hold (" +
           std::to_string(limit.bytes) + ")";
}

bool OutputFile::CopyThroughBuffer(const InputFile& input, uint64_t offset, uint64_t length) {
    std::array<uint8_t, 64 * 1024> buffer;
    for (uint64_t done = 0; done < length;) {
        const auto piece =
            static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), length - done));
        errno = 0;
        const auto got = input.ReadAt(offset + done, std::span(buffer).first(piece));
        if (!got || *got != piece) return Fail();
        if (!WriteAt(offset + done, std::span(buffer).first(piece))) return false;
        done += piece;
    }
    return true;
}

}  // namespace fwpak::platform::files
