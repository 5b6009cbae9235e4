// The builder's byte work on small made-up templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "app/flasherfile/FlasherWriter.h"
#include "package/EmbeddedRegion.h"
#include "package/KeyWordSearch.h"
#include "package/PackageLayout.h"

namespace fwpak::app::flasherfile {
namespace {

using package::kFieldsSize;
using package::kHeaderSize;
using package::kKeyWordSize;

std::vector<uint8_t> KeyWord() {
    const auto own = package::EmbeddedRegion().first(kKeyWordSize);
    return {own.begin(), own.end()};
}

// `before` bytes, the key-word, then `after` bytes of a counting pattern.
std::vector<uint8_t> Template(std::vector<uint8_t> before, std::size_t after) {
    auto bytes = std::move(before);
    const auto key = KeyWord();
    bytes.insert(bytes.end(), key.begin(), key.end());
    for (std::size_t i = 0; i < after; ++i) bytes.push_back(static_cast<uint8_t>(i * 7 + 1));
    return bytes;
}

std::array<uint8_t, kFieldsSize> Fields() {
    std::array<uint8_t, kFieldsSize> fields;
    fields.fill(0xEE);
    return fields;
}

TEST(FlasherWriter, FindsTheKeyWordWhateverPrecedesIt) {
    const auto key = KeyWord();
    struct Case {
        const char* what;
        std::vector<uint8_t> before;
    };
    std::vector<uint8_t> partial(key.begin(), key.end() - 1);  // all but the last byte
    partial.push_back(key[0]);
    const Case cases[] = {
        {"at the start", {}},
        {"behind a byte equal to its first byte", {'x', key[0]}},
        {"behind a partial copy of itself", partial},
        {"behind its first two bytes", {key[0], key[1]}},
    };
    for (const auto& c : cases) {
        const auto bytes = Template(c.before, 10);
        EXPECT_EQ(package::FindKeyWord(bytes, key), c.before.size()) << c.what;
    }
    // The first of two occurrences counts.
    auto twice = Template({1, 2}, 0);
    twice.insert(twice.end(), key.begin(), key.end());
    EXPECT_EQ(package::FindKeyWord(twice, key), 2u);
    // One that ends with the last byte is found; one cut short at the end is none.
    std::vector<uint8_t> atEnd{key[0], key[0], 9};
    atEnd.insert(atEnd.end(), key.begin(), key.end());
    EXPECT_EQ(package::FindKeyWord(atEnd, key), 3u);
    const auto cut = std::vector<uint8_t>(key.begin(), key.end() - 1);
    EXPECT_FALSE(package::FindKeyWord(cut, key).has_value());
    // A pattern of another length never matches.
    EXPECT_FALSE(package::FindKeyWord(twice, std::span(key).first(14)).has_value());
}

// The search through a window: the key-word found wherever it falls against the window's
// edges (also split across two reads, or behind a partial copy of itself that a window ends
// in), the file read no further than the window that holds it, a read error told apart.
TEST(FlasherWriter, TheSearchThroughAWindowFindsTheKeyWordAcrossItsEdges) {
    const auto key = KeyWord();
    constexpr std::size_t kWindow = 40;  // the smallest window is twice the key-word
    std::vector<uint8_t> partial(key.begin(), key.end() - 1);
    for (std::size_t at = 0; at < 3 * kWindow; ++at) {
        for (const bool partialFirst : {false, true}) {
            std::vector<uint8_t> before(at, 'x');
            if (partialFirst && at >= partial.size()) {
                std::copy(partial.begin(), partial.end(), before.end() - partial.size());
            }
            const auto bytes = Template(before, 100);
            uint64_t readUpTo = 0;
            const package::ReadAtOffset read = [&](uint64_t offset, std::span<uint8_t> into) {
                const auto from = std::min<uint64_t>(offset, bytes.size());
                const auto count = std::min<std::size_t>(into.size(), bytes.size() - from);
                std::copy_n(bytes.begin() + static_cast<long>(from), count, into.begin());
                readUpTo = std::max<uint64_t>(readUpTo, from + count);
                return std::optional<std::size_t>(count);
            };
            std::array<uint8_t, kWindow> window;
            const auto scan = package::ScanForKeyWord(read, key, window);
            EXPECT_FALSE(scan.readFailed);
            EXPECT_EQ(scan.position, package::FindKeyWord(bytes, key)) << at;
            EXPECT_LE(readUpTo, at + kKeyWordSize + kWindow) << at;
        }
    }

    const std::vector<uint8_t> none(1000, 'x');
    const package::ReadAtOffset readNone = [&](uint64_t offset, std::span<uint8_t> into) {
        const auto from = std::min<uint64_t>(offset, none.size());
        const auto count = std::min<std::size_t>(into.size(), none.size() - from);
        std::fill_n(into.begin(), count, 'x');
        return std::optional<std::size_t>(count);
    };
    std::array<uint8_t, 64> window;
    EXPECT_FALSE(package::ScanForKeyWord(readNone, key, window).position.has_value());
    const package::ReadAtOffset failing = [](uint64_t, std::span<uint8_t>) {
        return std::optional<std::size_t>();
    };
    EXPECT_TRUE(package::ScanForKeyWord(failing, key, window).readFailed);
}

TEST(FlasherWriter, ChangesOnlyTheHeaderFieldsAndTheImageBytes) {
    const std::vector<uint8_t> before(300, 0x11);
    const auto templateBytes = Template(before, kFieldsSize + 1000);
    const std::vector<uint8_t> image(500, 0xAB);

    const auto flasher = WriteFlasher(templateBytes, KeyWord(), Fields(), image);
    ASSERT_EQ(flasher.fault, FlasherFault::None);
    EXPECT_EQ(flasher.keyWordPosition, 300u);
    ASSERT_EQ(flasher.bytes.size(), templateBytes.size());
    for (std::size_t i = 0; i < templateBytes.size(); ++i) {
        if (i < 300 + kKeyWordSize || i >= 300 + kHeaderSize + image.size()) {
            ASSERT_EQ(flasher.bytes[i], templateBytes[i]) << i;
        } else if (i < 300 + kHeaderSize) {
            ASSERT_EQ(flasher.bytes[i], 0xEE) << i;
        } else {
            ASSERT_EQ(flasher.bytes[i], 0xAB) << i;
        }
    }
    // The image may end exactly at the template's end.
    const std::vector<uint8_t> filling(1000, 0xCD);
    const auto full = WriteFlasher(templateBytes, KeyWord(), Fields(), filling);
    ASSERT_EQ(full.fault, FlasherFault::None);
    EXPECT_EQ(full.bytes.back(), 0xCD);
}

TEST(FlasherWriter, Faults) {
    const auto templateBytes = Template({}, kFieldsSize + 100);
    struct Case {
        const char* what;
        std::vector<uint8_t> templateBytes;
        std::size_t imageSize;
        FlasherFault fault;
    };
    const Case cases[] = {
        {"no key-word", std::vector<uint8_t>(5000, 0x30), 10, FlasherFault::KeyWordNotFound},
        {"image runs past the end", templateBytes, 101, FlasherFault::ImageRunsPastEnd},
        {"header runs past the end", Template({}, 20), 0, FlasherFault::ImageRunsPastEnd},
        {"image longer than the image area", Template({}, kFieldsSize + 600000),
         package::kImageAreaSize + 1, FlasherFault::ImageTooLong},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> image(c.imageSize, 0x42);
        const auto flasher = WriteFlasher(c.templateBytes, KeyWord(), Fields(), image);
        EXPECT_EQ(flasher.fault, c.fault) << c.what;
        EXPECT_TRUE(flasher.bytes.empty()) << c.what;
    }
}

TEST(FlasherWriter, ProgressStepsFollowTheByteCopy) {
    // Key-word at 1000, image of 3000 bytes, template of 10000 bytes: one step for position 0
    // of the copy up to the key-word, 3000 / 1024 = 2 for the image, and one for each of 5120,
    // 6144, 7168, 8192 and 9216 in the rest.
    struct Case {
        std::size_t written, steps;
    };
    const Case cases[] = {{0, 0},    {1, 1},    {1015, 1}, {1152, 1}, {2176, 2}, {3199, 2},
                          {3200, 3}, {4152, 3}, {5120, 3}, {5121, 4}, {10000, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressStepsAt(c.written, 1000, 3000, 10000), c.steps) << c.written;
    }
}

}  // namespace
}  // namespace fwpak::app::flasherfile
