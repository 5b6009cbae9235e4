/*
 * Runs a table of revision pairs through CompareRevisions in both directions, so each row also
 * checks that swapping the arguments negates the result, which must be exactly -1, 0 or 1.
 */
#include <gtest/gtest.h>

#include "app/RevisionOrder.h"

namespace fwpak::app {
namespace {

TEST(RevisionOrder, ComparesUnsignedBytesWithAPrefixFirst) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"A199", "A1A0", -1}, {"a150", "A199", 1}, {"A150", "A150", 0},
        {"A1", "A100", -1},   {"", "A", -1},       {"\xE0", "z", 1},  // bytes above 0x7F sort last
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareRevisions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareRevisions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

}  // namespace
}  // namespace fwpak::app
