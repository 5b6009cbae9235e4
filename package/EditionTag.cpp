#include "package/EditionTag.h"

#include <cstring>
#include <string_view>

namespace fwpak::package {

namespace {

constexpr std::string_view kPrefix = FWPAK_EDITION_TAG_PREFIX;
// The prefix, the digit and the NUL.
constexpr std::size_t kTagSize = kPrefix.size() + 2;

struct Tag {
    std::size_t position;
    int edition;
};

// The first whole tag in `bytes` at or after `from`. The prefix text alone (as a reader of
// tags holds it) ends with its NUL: no tag.
std::optional<Tag> NextTag(std::span<const uint8_t> bytes, std::size_t from) {
    if (bytes.size() < kTagSize) return std::nullopt;
    const uint8_t* const begin = bytes.data();
    const uint8_t* const last = begin + (bytes.size() - kTagSize);  // the last place to start
    for (const uint8_t* at = begin + from; at <= last; ++at) {
        at = static_cast<const uint8_t*>(
            std::memchr(at, kPrefix.front(), static_cast<std::size_t>(last - at) + 1));
        if (at == nullptr) return std::nullopt;
        const uint8_t digit = at[kPrefix.size()];
        if (std::memcmp(at, kPrefix.data(), kPrefix.size()) == 0 && digit >= '1' && digit <= '9' &&
            at[kPrefix.size() + 1] == 0) {
            return Tag{static_cast<std::size_t>(at - begin), digit - '0'};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> FindEditionTag(std::span<const uint8_t> file) {
    const auto tag = NextTag(file, 0);
    if (!tag) return std::nullopt;
    return tag->edition;
}

EditionScan ScanForEditionTag(const ReadAtOffset& read, std::span<uint8_t> window,
                              uint64_t skipFrom, uint64_t skipTo) {
    EditionScan result;
    const auto find = [&](std::span<const uint8_t> bytes,
                          uint64_t offset) -> std::optional<std::size_t> {
        for (auto tag = NextTag(bytes, 0); tag; tag = NextTag(bytes, tag->position + 1)) {
            const uint64_t start = offset + tag->position;
            if (start + kTagSize > skipFrom && start < skipTo) continue;
            result.edition = tag->edition;
            return tag->position;
        }
        return std::nullopt;
    };
    result.readFailed = ScanFile(read, kTagSize, find, window).readFailed;
    return result;
}

}  // namespace fwpak::package
