#include "cli/Trace.h"

#include "common/TextFormat.h"

namespace fwpak::cli {

const char* TraceResult(const drive::CommandOutcome& outcome) {
    if (!outcome.delivered) return "fail";
    if (outcome.status == drive::kStatusGood) return "ok";
    if (outcome.status == drive::kStatusCheckCondition) return "sense";
    return "fail";
}

// The sense triple the drive channel holds after the command: a command that was not
// delivered leaves it at 00 00 00.
std::string FormatTraceLine(const drive::sim::LoggedCommand& command) {
    std::string line;
    for (std::size_t i = 0; i < command.cdb.size(); ++i) {
        if (i > 0) line += ' ';
        line += text::Hex(command.cdb[i], 2);
    }
    line += command.direction == drive::DataDirection::In ? " | in " : " | out ";
    line += std::to_string(command.length);
    const auto& outcome = command.outcome;
    const bool delivered = outcome.delivered;
    line += " | " + text::Hex(delivered ? outcome.senseKeyByte : 0, 2) + " " +
            text::Hex(delivered ? outcome.asc : 0, 2) + " " +
            text::Hex(delivered ? outcome.ascq : 0, 2);
    line += " | ";
    line += TraceResult(outcome);
    return line;
}

void WriteTrace(std::ostream& out, std::span<const drive::sim::LoggedCommand> commands) {
    for (const auto& command : commands) out << FormatTraceLine(command) << "\n";
}

}  // namespace fwpak::cli
