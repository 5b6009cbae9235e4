// The builder's byte work on small made-up templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// Reads the key-word from the program's own embedded region, so the tests spell out no copy of it.
// The result is a copy that a test may cut short or extend.
std::vector<uint8_t> KeyWord() {
    const auto own = package::EmbeddedRegion().first(kKeyWordSize);
    return {own.begin(), own.end()};
}

// `before` bytes, the key-word, then `after` bytes of a counting pattern.
std::vector<uint8_t> Template(std::vector<uint8_t> before, std::size_t after) {
    auto bytes = std::move(before);
    const auto key = KeyWord();
    bytes.insert(bytes.end(), key.begin(), key.end());
    // The values run 1, 8, 15 and wrap at 256 (i = 37 gives 260, stored as 4). Neighbouring bytes
    // always differ, so bytes moved by one place show up in a comparison.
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
    // Matches up to its last byte, where key[0] stands instead. The real key-word starts right
    // behind, at kKeyWordSize, so a search that skips too far after the late mismatch would miss
    // it.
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
    // The first of two occurrences counts; a key-word cut short at the end is none.
    auto twice = Template({1, 2}, 0);
    twice.insert(twice.end(), key.begin(), key.end());
    EXPECT_EQ(package::FindKeyWord(twice, key), 2u);
    const auto cut = std::vector<uint8_t>(key.begin(), key.end() - 1);
    EXPECT_FALSE(package::FindKeyWord(cut, key).has_value());
    // A pattern of another length never matches.
    EXPECT_FALSE(package::FindKeyWord(twice, std::span(key).first(14)).has_value());
}

TEST(FlasherWriter, ChangesOnlyTheHeaderFieldsAndTheImageBytes) {
    const std::vector<uint8_t> before(300, 0x11);
    // Leaves exactly 1000 bytes of room behind the header. The image of 500 fills half, and the
    // other half must come through unchanged.
    const auto templateBytes = Template(before, kFieldsSize + 1000);
    const std::vector<uint8_t> image(500, 0xAB);

    const auto flasher = WriteFlasher(templateBytes, KeyWord(), Fields(), image);
    ASSERT_EQ(flasher.fault, FlasherFault::None);
    EXPECT_EQ(flasher.keyWordPosition, 300u);
    // Must stop the test on failure, because the loop below indexes both vectors up to the
    // template's size.
    ASSERT_EQ(flasher.bytes.size(), templateBytes.size());
    for (std::size_t i = 0; i < templateBytes.size(); ++i) {
        // The key-word counts as untouched: only the fields behind it and the image's own length
        // are overwritten.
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
    // Room for an image of 100 bytes, so the 101 below is too long by a single byte.
    const auto templateBytes = Template({}, kFieldsSize + 100);
    struct Case {
        const char* what;
        std::vector<uint8_t> templateBytes;
        std::size_t imageSize;
        FlasherFault fault;
    };
    // With only 20 bytes behind the key-word the fields themselves do not fit, so even an empty
    // image is refused.
    const Case cases[] = {
        {"no key-word", std::vector<uint8_t>(5000, 0x30), 10, FlasherFault::KeyWordNotFound},
        {"image runs past the end", templateBytes, 101, FlasherFault::ImageRunsPastEnd},
        {"header runs past the end", Template({}, 20), 0, FlasherFault::ImageRunsPastEnd},
        {"image longer than the image area", Template({}, kFieldsSize + 600000),
         package::kImageAreaSize + 1, FlasherFault::ImageTooLong},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> image(c.imageSize, 0x42);
        // A fault must leave no bytes, so that a half-filled template cannot be taken for a
        // finished flasher.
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
        // A count of bytes already copied, not a position: position 5120 is done only once 5121
        // bytes are written.
        std::size_t written, steps;
    };
    // The image starts at 1152 and steps when a full 1024 bytes are done, at 2176 and 3200; its
    // last 952 bytes add none, so 4152 still gives 3. The five later positions bring the total to
    // 8.
    const Case cases[] = {{0, 0},    {1, 1},    {1015, 1}, {1152, 1}, {2176, 2}, {3199, 2},
                          {3200, 3}, {4152, 3}, {5120, 3}, {5121, 4}, {10000, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressStepsAt(c.written, 1000, 3000, 10000), c.steps) << c.written;
    }
}

}  // namespace
}  // namespace fwpak::app::flasherfile
