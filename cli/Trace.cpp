/*
 * Turns recorded drive commands into lines of text and recognises such lines again. WriteTrace
 * sends each command through FormatTraceLine, which takes its last field from TraceResult;
 * IsTraceLine goes the other way, splitting a line at its separators and checking the form of each
 * field without decoding it. The two directions share no description of the format, so a change to
 * the layout, the hex digits or the result words has to be made in both.
 */
#include "cli/Trace.h"

#include "common/TextFormat.h"

namespace fwpak::cli {

const char* TraceResult(const drive::CommandOutcome& outcome) {
    // Tested first, because the status means something only for a command that was delivered.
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

namespace {

bool IsHexByte(std::string_view text) {
    const auto digit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    return text.size() == 2 && digit(text[0]) && digit(text[1]);
}

// `count` hex bytes separated by single spaces; any count from 1 when `count` is 0.
bool IsHexBytes(std::string_view text, std::size_t count) {
    std::size_t bytes = 0;
    while (true) {
        // substr stops at the end of the text, so an empty text, a lone digit and what follows a
        // trailing space all fail here. Past this test the text has at least two characters, which
        // makes text[2] valid once the size is not 2.
        if (!IsHexByte(text.substr(0, 2))) return false;
        ++bytes;
        if (text.size() == 2) break;
        if (text[2] != ' ') return false;
        text.remove_prefix(3);
    }
    // A count of 0 still has an upper bound: 16 bytes pass, 17 do not.
    return count == 0 ? bytes <= 16 : bytes == count;
}

bool IsLength(std::string_view text) {
    std::string_view digits;
    if (text.starts_with("in ")) {
        digits = text.substr(3);
    } else if (text.starts_with("out ")) {
        digits = text.substr(4);
    } else {
        return false;
    }
    // Ten digits are enough for any 32-bit length (4294967295); the value itself is not checked.
    if (digits.empty() || digits.size() > 10) return false;
    for (const char c : digits) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

bool IsTraceLine(std::string_view line) {
    constexpr std::string_view kSeparator = " | ";
    std::string_view fields[4];
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t end = line.find(kSeparator);
        if (end == std::string_view::npos) return false;
        fields[i] = line.substr(0, end);
        line.remove_prefix(end + kSeparator.size());
    }
    // The rest of the line, further separators included: a fifth field ends up in here and matches
    // none of the result words.
    fields[3] = line;
    return IsHexBytes(fields[0], 0) && IsLength(fields[1]) && IsHexBytes(fields[2], 3) &&
           (fields[3] == "ok" || fields[3] == "sense" || fields[3] == "fail");
}

void WriteTrace(std::ostream& out, std::span<const drive::sim::LoggedCommand> commands) {
    for (const auto& command : commands) out << FormatTraceLine(command) << "\n";
}

}  // namespace fwpak::cli
