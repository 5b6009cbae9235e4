// The one JSON object of a command under --json that ended before it could make its result (its
// arguments were refused, its input could not be read): a script reads an object whatever
// happened.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace fwpak::cli {

// Whether `command` prints JSON with --json.
bool PrintsJson(std::string_view command);

// flash and build print their own result, every field empty but the status, the exit code, the
// message (and build's reason); the other commands print {"schema_version", "status",
// "exit_code", "message", "reason"}.
void PrintCommandError(std::ostream& out, std::string_view command, int exitCode,
                       const std::string& message, const std::string& reason = {});

}  // namespace fwpak::cli
