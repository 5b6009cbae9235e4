// Prints a JSON document for scripts: indented, and with any byte that is not UTF-8 (drive
// identities and package fields are raw bytes) replaced rather than failing.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <iosfwd>

namespace fwpak::cli {

void PrintJson(std::ostream& out, const nlohmann::json& document);
void PrintJson(std::ostream& out, const nlohmann::ordered_json& document);

}  // namespace fwpak::cli
