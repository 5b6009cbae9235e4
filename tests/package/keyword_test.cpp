// The built programs carry the package region as the builder expects to find it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "package/EmbeddedRegion.h"
#include "package/PackageLayout.h"
#include "package/PackageView.h"

namespace fwpak::package {
namespace {

std::vector<std::string> BuiltPrograms() {
    std::vector<std::string> paths;
    std::stringstream list(FWPAK_BUILT_PROGRAMS);
    for (std::string path; std::getline(list, path, '|');) paths.push_back(path);
    return paths;
}

std::vector<std::size_t> Occurrences(const std::string& haystack, const std::string& needle) {
    std::vector<std::size_t> found;
    for (auto at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1)) {
        found.push_back(at);
    }
    return found;
}

TEST(BuiltPrograms, CarryTheKeyWordOnceAndATemplateRegion) {
    // The key-word is taken from this test's own region, never written here as text.
    const auto own = PackageView(EmbeddedRegion()).KeyWord();
    const std::string keyWord(own.begin(), own.end());
    ASSERT_EQ(keyWord.size(), kKeyWordSize);
    ASSERT_EQ(keyWord.back(), '\0');

    const auto programs = BuiltPrograms();
    ASSERT_FALSE(programs.empty());
    for (const auto& path : programs) {
        std::ifstream file(path, std::ios::binary);
        ASSERT_TRUE(file) << path;
        const std::string bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());

        const auto keyWords = Occurrences(bytes, keyWord);
        ASSERT_EQ(keyWords.size(), 1u) << path;
        // The whole region stands in the file, its image area beginning with the marker.
        const std::size_t region = keyWords[0];
        ASSERT_LE(region + kRegionSize, bytes.size()) << path;
        EXPECT_EQ(bytes.substr(region + kHeaderSize, 4), "PRUX") << path;
        // The marker constant lies outside the region.
        const auto markers = Occurrences(bytes, "VELMORAQPRUX");
        ASSERT_EQ(markers.size(), 1u) << path;
        EXPECT_TRUE(markers[0] + 12 <= region || markers[0] >= region + kRegionSize) << path;
    }
}

}  // namespace
}  // namespace fwpak::package
