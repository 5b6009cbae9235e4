/*
 * Reading, writing and comparing all go through ForEachPagePart, which cuts a byte range at page
 * borders and hands each part to a lambda. A null page pointer stands for a page of erased bytes,
 * so reading and comparing allocate no pages; WritablePage alone does. CopyFrom copies pointers
 * only, and the reference count later tells WritablePage that a page has to be cloned before it
 * changes.
 */
#include "drive/sim/SimMemory.h"

#include <algorithm>

namespace fwpak::drive::sim {

// All pages start null. The division drops a remainder: 10000 bytes would give two pages, and
// Size() would report 8192.
SimMemory::SimMemory(std::size_t size) : pages_(size / kPageSize) {}

SimMemory::Page& SimMemory::WritablePage(std::size_t index, bool wholePageWritten) {
    // This is a reference to the slot itself, so assigning to it below puts the new page into
    // pages_.
    std::shared_ptr<Page>& page = pages_[index];
    if (!page) {
        // A page written whole needs no erased bytes first.
        page = std::make_shared_for_overwrite<Page>();
        // The new page's bytes are indeterminate, so a partial write must fill it first, or the
        // bytes around the written part would not read as erased.
        if (!wholePageWritten) page->fill(kErased);
    } else if (page.use_count() > 1) {
        page = std::make_shared<Page>(*page);  // shared with a copy: this side's own from now
    }
    return *page;
}

namespace {

// Calls visit(pageIndex, offsetInPage, count, done) for each page part of [offset, offset +
// length), front to back; `done` counts the bytes of the range before the part. Stops when
// visit returns false.
template <typename Visit>
bool ForEachPagePart(std::size_t offset, std::size_t length, Visit visit) {
    // Offset 4000 and length 5000 give three parts: 96 bytes at 4000 in page 0, 4096 bytes in page
    // 1 and 808 bytes in page 2, with done at 0, 96 and 4192. A length of zero visits nothing and
    // returns true.
    for (std::size_t done = 0; done < length;) {
        const std::size_t within = (offset + done) % SimMemory::kPageSize;
        const std::size_t count = std::min(length - done, SimMemory::kPageSize - within);
        if (!visit((offset + done) / SimMemory::kPageSize, within, count, done)) return false;
        done += count;
    }
    return true;
}

}  // namespace

void SimMemory::Write(std::size_t offset, std::span<const uint8_t> bytes) {
    ForEachPagePart(
        offset, bytes.size(),
        [&](std::size_t index, std::size_t within, std::size_t count, std::size_t done) {
            // A count of a full page is possible only when the part starts at offset 0 in the
            // page, so every byte of it is about to be overwritten.
            Page& page = WritablePage(index, count == kPageSize);
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(done), count,
                        page.begin() + static_cast<std::ptrdiff_t>(within));
            return true;
        });
}

void SimMemory::Read(std::size_t offset, std::span<uint8_t> into) const {
    ForEachPagePart(
        offset, into.size(),
        [&](std::size_t index, std::size_t within, std::size_t count, std::size_t done) {
            const auto part = into.subspan(done, count);
            if (const auto& page = pages_[index]) {
                std::copy_n(page->begin() + static_cast<std::ptrdiff_t>(within), count,
                            part.begin());
            } else {
                std::fill(part.begin(), part.end(), kErased);
            }
            return true;
        });
}

std::vector<uint8_t> SimMemory::Bytes(std::size_t offset, std::size_t length) const {
    std::vector<uint8_t> bytes(length);
    Read(offset, bytes);
    return bytes;
}

bool SimMemory::Holds(std::size_t offset, std::span<const uint8_t> bytes) const {
    // Subtracting avoids an overflow in offset plus length, and the first test keeps the
    // subtraction from wrapping. In 8192 bytes, 200 bytes at 8000 are refused, since only 192
    // remain.
    if (offset > Size() || bytes.size() > Size() - offset) return false;
    return ForEachPagePart(
        offset, bytes.size(),
        [&](std::size_t index, std::size_t within, std::size_t count, std::size_t done) {
            const auto part = bytes.subspan(done, count);
            if (const auto& page = pages_[index]) {
                return std::equal(part.begin(), part.end(),
                                  page->begin() + static_cast<std::ptrdiff_t>(within));
            }
            return std::all_of(part.begin(), part.end(),
                               [](uint8_t byte) { return byte == kErased; });
        });
}

void SimMemory::CopyFrom(const SimMemory& source) {
    for (std::size_t index = 0; index < pages_.size(); ++index) {
        // Pages past the end of a shorter source become null, so nothing this memory held before
        // remains there.
        pages_[index] = index < source.pages_.size() ? source.pages_[index] : nullptr;
    }
}

std::size_t SimMemory::PagesHeld() const {
    // A page shared by two memories counts in both, so adding up their results can exceed the
    // pages really allocated.
    return static_cast<std::size_t>(std::count_if(
        pages_.begin(), pages_.end(), [](const auto& page) { return page != nullptr; }));
}

}  // namespace fwpak::drive::sim
