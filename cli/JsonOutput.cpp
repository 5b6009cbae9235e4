#include "cli/JsonOutput.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace fwpak::cli {

namespace {

template <typename Json>
void Print(std::ostream& out, const Json& document) {
    out << document.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

}  // namespace

void PrintJson(std::ostream& out, const nlohmann::json& document) {
    Print(out, document);
}

void PrintJson(std::ostream& out, const nlohmann::ordered_json& document) {
    Print(out, document);
}

}  // namespace fwpak::cli
