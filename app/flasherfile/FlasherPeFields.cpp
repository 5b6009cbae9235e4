// Reading a template's PE fields through the file layer, and summing its bytes for a flasher's
// checksum through a small window.
#include "app/flasherfile/FlasherPeFields.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace fwpak::app::flasherfile {

namespace files = platform::files;

namespace {

// The DOS header field that holds the file offset of the PE signature.
constexpr uint64_t kLfanewOffset = 0x3C;
// Past e_lfanew: the signature, the file header and an optional header up to its directory 4.
constexpr uint64_t kPeHeadersReach = 512;
constexpr std::size_t kSumPiece = 64 * 1024;

}  // namespace

std::optional<integrity::PeLayout> ReadTemplatePeLayout(const files::InputFile& program) {
    // At most 64 bytes, just enough to reach the end of the four-byte field at 0x3C; a smaller
    // file gives a shorter buffer.
    std::vector<uint8_t> head(static_cast<std::size_t>(std::min<uint64_t>(program.Size(), 64)));
    const auto got = program.ReadAt(0, head);
    // The length test stands before head[0] and head[1], so an empty or truncated file is turned
    // away before its bytes are indexed.
    if (!got || *got < kLfanewOffset + 4 || head[0] != 'M' || head[1] != 'Z') return std::nullopt;
    const uint64_t lfanew = integrity::ReadLe32(head, kLfanewOffset);
    // lfanew is held in 64 bits, so adding the reach can't wrap even for 0xFFFFFFFF. The second
    // read starts at 0 again, which keeps offsets in `head` equal to file offsets.
    head.resize(static_cast<std::size_t>(std::min(program.Size(), lfanew + kPeHeadersReach)));
    const auto gotHeaders = program.ReadAt(0, head);
    if (!gotHeaders) return std::nullopt;
    // Drops the zero bytes left by a short read, so the layout reader sees only what the file
    // gave.
    head.resize(*gotHeaders);
    return integrity::ReadPeLayout(head);
}

std::optional<PeOutputPlan> PlanPeOutput(const integrity::PeLayout& layout, uint64_t length,
                                         uint64_t packageStart, uint64_t packageEnd) {
    PeOutputPlan plan;
    plan.layout = layout;
    plan.outputLength = length;
    // Both fields must end at or before the package: with packageStart 1000, a checksum at 996
    // passes and one at 997 is refused.
    if (layout.checksumOffset + 4 > packageStart || layout.certDirectoryOffset + 8 > packageStart) {
        return std::nullopt;
    }
    // Without a table, tableOffset and tableSize stay 0 and the output keeps the template's full
    // length.
    if (!layout.HasCertificateTable()) return plan;
    const uint64_t tableEnd = uint64_t{layout.certTableOffset} + layout.certTableSize;
    if (layout.certTableOffset < packageEnd || tableEnd > length) return std::nullopt;
    plan.tableOffset = layout.certTableOffset;
    plan.tableSize = layout.certTableSize;
    // Only the table's own size comes off, so bytes behind it still count: length 10000 with a
    // 1000-byte table at 8500 gives 9000.
    plan.outputLength = length - plan.tableSize;
    return plan;
}

bool SumTemplateBytes(const files::InputFile& program, uint64_t from, uint64_t to,
                      uint64_t outputAt, integrity::PeChecksumSum& sum) {
    const auto piece = std::make_unique_for_overwrite<uint8_t[]>(kSumPiece);
    for (uint64_t at = from; at < to;) {
        const std::span<uint8_t> buffer(
            piece.get(), static_cast<std::size_t>(std::min<uint64_t>(kSumPiece, to - at)));
        const auto got = program.ReadAt(at, buffer);
        // A short read counts as a failure. By then `sum` may already hold earlier pieces, so
        // after false it is no usable total.
        if (!got || *got != buffer.size()) return false;
        // The position is the one in the flasher: with from 10000 and outputAt 9000, the second
        // piece is read at 75536 and added at 74536.
        sum.Add(outputAt + (at - from), buffer);
        at += buffer.size();
    }
    return true;
}

}  // namespace fwpak::app::flasherfile
