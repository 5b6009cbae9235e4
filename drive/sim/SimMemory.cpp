#include "drive/sim/SimMemory.h"

#include <algorithm>

namespace fwpak::drive::sim {

SimMemory::SimMemory(std::size_t size) : pages_(size / kPageSize) {}

SimMemory::Page& SimMemory::WritablePage(std::size_t index, bool wholePageWritten) {
    std::shared_ptr<Page>& page = pages_[index];
    if (!page) {
        // A page written whole needs no erased bytes first.
        page = std::make_shared_for_overwrite<Page>();
        if (!wholePageWritten) page->fill(kErased);
    } else if (page.use_count() > 1) {
        page = std::make_shared<Page>(*page);  // shared with a copy: this side's own from now
    }
    return *page;
}

void SimMemory::Write(std::size_t offset, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const std::size_t index = offset / kPageSize;
        const std::size_t within = offset % kPageSize;
        const std::size_t count = std::min(bytes.size(), kPageSize - within);
        Page& page = WritablePage(index, count == kPageSize);
        std::copy_n(bytes.begin(), count, page.begin() + static_cast<std::ptrdiff_t>(within));
        bytes = bytes.subspan(count);
        offset += count;
    }
}

void SimMemory::Read(std::size_t offset, std::span<uint8_t> into) const {
    while (!into.empty()) {
        const std::size_t index = offset / kPageSize;
        const std::size_t within = offset % kPageSize;
        const std::size_t count = std::min(into.size(), kPageSize - within);
        if (const auto& page = pages_[index]) {
            std::copy_n(page->begin() + static_cast<std::ptrdiff_t>(within), count, into.begin());
        } else {
            std::fill_n(into.begin(), count, kErased);
        }
        into = into.subspan(count);
        offset += count;
    }
}

std::vector<uint8_t> SimMemory::Bytes(std::size_t offset, std::size_t length) const {
    std::vector<uint8_t> bytes(length);
    Read(offset, bytes);
    return bytes;
}

bool SimMemory::Holds(std::size_t offset, std::span<const uint8_t> bytes) const {
    if (offset > Size() || bytes.size() > Size() - offset) return false;
    while (!bytes.empty()) {
        const std::size_t index = offset / kPageSize;
        const std::size_t within = offset % kPageSize;
        const std::size_t count = std::min(bytes.size(), kPageSize - within);
        const auto part = bytes.first(count);
        if (const auto& page = pages_[index]) {
            if (!std::equal(part.begin(), part.end(),
                            page->begin() + static_cast<std::ptrdiff_t>(within))) {
                return false;
            }
        } else if (!std::all_of(part.begin(), part.end(),
                                [](uint8_t byte) { return byte == kErased; })) {
            return false;
        }
        bytes = bytes.subspan(count);
        offset += count;
    }
    return true;
}

void SimMemory::CopyFrom(const SimMemory& source) {
    for (std::size_t index = 0; index < pages_.size(); ++index) {
        pages_[index] = index < source.pages_.size() ? source.pages_[index] : nullptr;
    }
}

std::size_t SimMemory::PagesHeld() const {
    return static_cast<std::size_t>(std::count_if(
        pages_.begin(), pages_.end(), [](const auto& page) { return page != nullptr; }));
}

}  // namespace fwpak::drive::sim
