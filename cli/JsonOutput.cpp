#include "cli/JsonOutput.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

namespace fwpak::cli {

namespace {

// The dump escapes C0 controls (\u001b) as JSON requires; DEL and the C1 controls U+0080-U+009F
// (U+009B is CSI on many terminals) it leaves raw. They are escaped the same way here, so the
// output, shown on a terminal as it is, holds no control character of a drive or a package, and a
// script that reads it still gets the text unchanged. The dump's output is UTF-8 throughout (a
// byte that is not is replaced), and these characters can only stand inside its strings.
std::string EscapeDeleteAndC1(const std::string& json) {
    std::string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const auto byte = static_cast<unsigned char>(json[i]);
        if (byte == 0x7F) {
            out += "\\u007f";
        } else if (byte == 0xC2 && i + 1 < json.size() &&
                   static_cast<unsigned char>(json[i + 1]) <= 0x9F &&
                   static_cast<unsigned char>(json[i + 1]) >= 0x80) {
            static constexpr char kDigits[] = "0123456789abcdef";
            const auto c1 = static_cast<unsigned char>(json[i + 1]);
            out += std::string("\\u00") + kDigits[c1 >> 4] + kDigits[c1 & 0xF];
            ++i;
        } else {
            out += json[i];
        }
    }
    return out;
}

template <typename Json>
void Print(std::ostream& out, const Json& document) {
    out << EscapeDeleteAndC1(document.dump(2, ' ', false, Json::error_handler_t::replace)) << "\n";
}

}  // namespace

void PrintJson(std::ostream& out, const nlohmann::json& document) {
    Print(out, document);
}

void PrintJson(std::ostream& out, const nlohmann::ordered_json& document) {
    Print(out, document);
}

}  // namespace fwpak::cli
