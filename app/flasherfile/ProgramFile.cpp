/*
 * Turns a program file into a PackageFile while holding little of it in memory. ReadProgramFile
 * opens the file, scans it for the key-word through a window, and then reads the region from that
 * position, or treats the file as an image when there is no key-word. ProgramKindAt does the last
 * part alone, for a file already open and a position already known. ReadEditionTag runs after a
 * PackageFile exists, since it needs that file's region bounds, and opens the program again by
 * path. ReadProgramFile explains a failure in words; the other two return nothing.
 */
#include "app/flasherfile/ProgramFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "package/EditionTag.h"
#include "package/Marker.h"
#include "package/PackageLayout.h"
#include "package/PackageView.h"
#include "platform/PathText.h"
#include "platform/files/WholeFile.h"

namespace fwpak::app::flasherfile {

namespace files = platform::files;

package::FileScan FindKeyWordInFile(const files::InputFile& file,
                                    std::span<const uint8_t> keyWord) {
    // The buffer starts uninitialised and lives on the heap, which keeps 64 KiB off the stack.
    const auto window = std::make_unique_for_overwrite<uint8_t[]>(kKeyWordWindow);
    return package::ScanForKeyWord(
        [&file](uint64_t offset, std::span<uint8_t> into) { return file.ReadAt(offset, into); },
        keyWord, std::span(window.get(), kKeyWordWindow));
}

std::optional<int> ReadEditionTag(const std::filesystem::path& path,
                                  const package::PackageFile& file) {
    files::InputFile program;
    if (!program.Open(path, files::kProgramLimit).empty()) return std::nullopt;
    // A raw image has no region, so it passes the empty range [0, 0). `path` must name the program
    // `file` was read from, or the bounds would belong to another file.
    const bool hasRegion = file.Kind() != package::FileKind::Image;
    const uint64_t regionStart = hasRegion ? file.RegionOffset() : 0;
    const uint64_t regionEnd = hasRegion ? regionStart + package::kRegionSize : 0;
    const auto window = std::make_unique_for_overwrite<uint8_t[]>(kKeyWordWindow);
    return package::ScanForEditionTag(
               [&program](uint64_t offset, std::span<uint8_t> into) {
                   return program.ReadAt(offset, into);
               },
               std::span(window.get(), kKeyWordWindow), regionStart, regionEnd)
        .edition;
}

namespace {

// Every failed read gets the system's text for EIO, as the callers have no more exact cause to
// pass on.
std::string ReadError(const std::filesystem::path& path) {
    return platform::PathToText(path) + ": " + std::strerror(EIO);
}

// The bytes of [offset, offset + length), or nothing on a read error.
std::optional<ByteBuffer> ReadRange(const files::InputFile& file, uint64_t offset,
                                    std::size_t length) {
    ByteBuffer bytes(length);
    const auto got = file.ReadAt(offset, bytes);
    if (!got) return std::nullopt;
    // A short read is no error here: the buffer shrinks to what arrived, and the caller must check
    // its size.
    bytes.resize(*got);
    return bytes;
}

// The first bytes of the region at `offset`: as much of `wanted` as the file holds.
std::optional<ByteBuffer> ReadRegionStart(const files::InputFile& file, uint64_t offset,
                                          std::size_t wanted) {
    // The subtraction is unsigned, so `offset` must not lie beyond the file's end; it would wrap,
    // and the clamp would no longer hold.
    return ReadRange(file, offset,
                     static_cast<std::size_t>(std::min<uint64_t>(file.Size() - offset, wanted)));
}

// Header plus marker length, the least that lets the image area's start be compared with the
// template marker.
std::size_t KindBytes() {
    return package::kHeaderSize + package::TemplateMarker().size();
}

}  // namespace

std::optional<package::FileKind> ProgramKindAt(const files::InputFile& file, uint64_t position) {
    auto region = ReadRegionStart(file, position, KindBytes());
    if (!region) return std::nullopt;
    return package::PackageFile::FromRegion(std::move(*region), position, file.Size()).Kind();
}

ProgramFileRead ReadProgramFile(const std::filesystem::path& path, std::span<const uint8_t> keyWord,
                                RegionExtent extent, bool imageBytes) {
    ProgramFileRead read;
    files::InputFile file;
    if (std::string reason = file.Open(path, files::kProgramLimit); !reason.empty()) {
        read.error = platform::PathToText(path) + ": " + reason;
        return read;
    }
    const package::FileScan scan = FindKeyWordInFile(file, keyWord);
    // Tested before the position, since a scan that broke off must not pass for a file without a
    // key-word.
    if (scan.readFailed) {
        read.error = ReadError(path);
        return read;
    }
    if (!scan.position) {
        if (!imageBytes) {
            // The caller doesn't want the bytes, so only the file's size is recorded.
            read.file = package::PackageFile::WithoutRegion(file.Size());
            return read;
        }
        ByteBuffer bytes;
        if (!files::ReadAll(file, bytes)) {
            read.error = ReadError(path);
            return read;
        }
        read.file = package::PackageFile(std::move(bytes), keyWord);
        return read;
    }

    const uint64_t offset = *scan.position;
    const uint64_t available = file.Size() - offset;
    // PackagedImage starts with the same read as ImageArea, because the image's length is only
    // known once the header is in memory.
    auto region = ReadRegionStart(
        file, offset, extent == RegionExtent::Kind ? KindBytes() : package::kRegionSize);
    if (!region) {
        read.error = ReadError(path);
        return read;
    }
    // A file cut off inside the header keeps its short region, as there is no complete header to
    // take a length from.
    if (extent == RegionExtent::PackagedImage && region->size() >= package::kHeaderSize) {
        // The header's length is capped by what the file holds: if header and image would take
        // 5000 bytes but 3000 remain, 3000 are wanted.
        const uint64_t wanted = std::min<uint64_t>(
            available, package::kHeaderSize + package::PackageView(*region).ImageSize());
        // Only a longer image causes a second read, again from the key-word so that the region
        // stays one piece. A shorter image leaves the region at the size already read.
        if (wanted > region->size()) {
            region = ReadRange(file, offset, static_cast<std::size_t>(wanted));
            if (!region) {
                read.error = ReadError(path);
                return read;
            }
        }
    }
    read.file = package::PackageFile::FromRegion(std::move(*region), offset, file.Size());
    return read;
}

}  // namespace fwpak::app::flasherfile
