#include "package/FileScan.h"

#include <cstring>

namespace fwpak::package {

FileScan ScanFile(const ReadAtOffset& read, std::size_t longest, const FindInWindow& find,
                  std::span<uint8_t> window) {
    FileScan scan;
    if (longest == 0 || window.size() < 2 * longest) return scan;

    // window[0, kept) holds the last bytes of the previous window: a thing that begins there
    // and ends in the next read is found whole.
    uint64_t windowStart = 0;
    std::size_t kept = 0;
    for (;;) {
        const auto got = read(windowStart + kept, window.subspan(kept));
        if (!got) {
            scan.readFailed = true;
            return scan;
        }
        const std::size_t filled = kept + *got;
        if (const auto found = find(window.first(filled), windowStart)) {
            scan.position = windowStart + *found;
            return scan;
        }
        if (*got == 0 || filled < window.size()) return scan;  // the end of the file
        kept = longest - 1;
        std::memmove(window.data(), window.data() + filled - kept, kept);
        windowStart += filled - kept;
    }
}

}  // namespace fwpak::package
