// The trace of a flash: one line per command sent to the flashed drive, in order:
//   CDB bytes | in|out LENGTH | sense triple | ok|sense|fail
// for example "3B 05 01 00 00 00 00 40 00 00 00 00 | out 16384 | 00 00 00 | ok".
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "drive/sim/SimDrive.h"

namespace fwpak::cli {

// "ok" (delivered, status GOOD), "sense" (CHECK CONDITION), "fail" (not delivered: transport
// failure or time-out; also a delivered command with any other status, which did not run).
const char* TraceResult(const drive::CommandOutcome& outcome);

std::string FormatTraceLine(const drive::sim::LoggedCommand& command);

// Whether `line` (without its line end) is a line FormatTraceLine writes: how an earlier trace
// is told from any other file before it is replaced.
bool IsTraceLine(std::string_view line);

void WriteTrace(std::ostream& out, std::span<const drive::sim::LoggedCommand> commands);

}  // namespace fwpak::cli
