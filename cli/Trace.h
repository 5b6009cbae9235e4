// The trace of a flash: one line per command sent to the flashed drive, in order:
//   CDB bytes | in|out LENGTH | sense triple | ok|sense|fail
// for example "3B 05 01 00 00 00 00 40 00 00 00 00 | out 16384 | 00 00 00 | ok".
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "drive/sim/SimDrive.h"

namespace fwpak::cli {

// "ok" (delivered, status GOOD), "sense" (CHECK CONDITION), "fail" (not delivered: transport
// failure or time-out; also a delivered command with any other status, which did not run).
const char* TraceResult(const drive::CommandOutcome& outcome);

std::string FormatTraceLine(const drive::sim::LoggedCommand& command);

void WriteTrace(std::ostream& out, std::span<const drive::sim::LoggedCommand> commands);

}  // namespace fwpak::cli
