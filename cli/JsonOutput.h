// Prints a JSON document for scripts: indented, and with any byte that is not UTF-8 (drive
// identities and package fields are raw bytes) replaced rather than failing.
#pragma once

#include <nlohmann/json.hpp>

#include <iosfwd>

namespace fwpak::cli {

// Every --json output is one object whose first key is "schema_version": the version of the
// contract its schema (docs/schema/COMMAND.schema.json) describes. It changes when a field is
// removed or changes meaning; a new field keeps it.
inline constexpr int kJsonSchemaVersion = 1;

// An object holding only "schema_version", for a command to add its fields to.
inline nlohmann::ordered_json VersionedJsonDocument() {
    nlohmann::ordered_json document;
    document["schema_version"] = kJsonSchemaVersion;
    return document;
}

void PrintJson(std::ostream& out, const nlohmann::json& document);
void PrintJson(std::ostream& out, const nlohmann::ordered_json& document);

}  // namespace fwpak::cli
