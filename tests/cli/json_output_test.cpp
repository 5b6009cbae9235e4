// --json output carries no control character raw: C0 as JSON escapes it, and DEL and the C1
// controls (raw bytes or U+0080-U+009F) the same way, while other characters pass whole.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

#include "cli/JsonOutput.h"

namespace fwpak::test {
namespace {

TEST(JsonOutput, ControlCharactersAreEscapedAndEverythingElseKept) {
    struct Case {
        const char* name;
        std::string value;
        std::string printed;  // the string as it stands in the output, quotes included
    };
    const Case cases[] = {
        {"escape", "A\x1B]0;x\x07", R"("A\u001b]0;x\u0007")"},
        {"DEL",
         "A\x7F"
         "B",
         R"("A\u007fB")"},
        {"CSI as UTF-8",
         "A\xC2\x9B"
         "31m",
         R"("A\u009b31m")"},
        {"first and last C1", "\xC2\x80\xC2\x9F", R"("\u0080\u009f")"},
        {"raw C1 byte",
         "A\x9B"
         "B",
         "\"A\xEF\xBF\xBD"
         "B\""},
        {"no-break space and letters", "\xC2\xA0\xC3\xA9\xE6\x97\xA5",
         "\"\xC2\xA0\xC3\xA9\xE6\x97\xA5\""},
        {"plain", "NORDA   CDW-4816", R"("NORDA   CDW-4816")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::ordered_json document;
        document["identity"] = c.value;
        std::ostringstream out;
        cli::PrintJson(out, document);
        EXPECT_EQ(out.str(), "{\n  \"identity\": " + c.printed + "\n}\n");
        // A script reads back the drive's text (a byte that is no UTF-8 as U+FFFD).
        if (std::string(c.name) != "raw C1 byte") {
            EXPECT_EQ(nlohmann::json::parse(out.str())["identity"], c.value);
        }
    }
}

}  // namespace
}  // namespace fwpak::test
