/*
 * Builds the one-line account of a failed drive command from its sense bytes, status and error
 * code. The sense key is looked up by position, the additional sense pair and the status by
 * searching constant tables. A search that finds nothing returns an empty view, which
 * DescribeDriveError takes as the sign to print the number in hex instead. The error code's text
 * is not looked up here but arrives with the failure and is only tidied.
 */
#include "drive/SenseDecoding.h"

#include <array>

#include "common/TextFormat.h"

namespace fwpak::drive {

namespace {

// The position in the array is the key's value, so the order must not change: key 3 gives "MEDIUM
// ERROR". Sixteen entries cover every value of four bits.
constexpr std::array<const char*, 16> kSenseKeyNames = {
    "NO SENSE",       "RECOVERED ERROR", "NOT READY",      "MEDIUM ERROR",
    "HARDWARE ERROR", "ILLEGAL REQUEST", "UNIT ATTENTION", "DATA PROTECT",
    "BLANK CHECK",    "VENDOR SPECIFIC", "COPY ABORTED",   "ABORTED COMMAND",
    "EQUAL",          "VOLUME OVERFLOW", "MISCOMPARE",     "RESERVED",
};

// The code and qualifier identify a text only as a pair. The text views a string literal, so it
// stays valid after a lookup returns it.
struct AdditionalSense {
    uint8_t asc;
    uint8_t ascq;
    std::string_view text;
};

// The standard's texts for the codes a drive can answer while it is quieted, loaded with a
// download, switched and burnt: not ready, medium and hardware faults, requests it refuses,
// attentions after a reset or a new microcode, and commands it aborted.
constexpr AdditionalSense kAdditionalSense[] = {
    {0x00, 0x00, "no additional sense information"},
    {0x00, 0x06, "I/O process terminated"},
    {0x00, 0x16, "operation in progress"},
    {0x02, 0x00, "no seek complete"},
    {0x03, 0x00, "peripheral device write fault"},
    {0x04, 0x00, "logical unit not ready, cause not reportable"},
    {0x04, 0x01, "logical unit is in process of becoming ready"},
    {0x04, 0x02, "logical unit not ready, initializing command required"},
    {0x04, 0x03, "logical unit not ready, manual intervention required"},
    {0x04, 0x04, "logical unit not ready, format in progress"},
    {0x04, 0x07, "logical unit not ready, operation in progress"},
    {0x04, 0x08, "logical unit not ready, long write in progress"},
    {0x05, 0x00, "logical unit does not respond to selection"},
    {0x06, 0x00, "no reference position found"},
    {0x08, 0x00, "logical unit communication failure"},
    {0x08, 0x01, "logical unit communication time-out"},
    {0x08, 0x02, "logical unit communication parity error"},
    {0x08, 0x03, "logical unit communication CRC error"},
    {0x09, 0x00, "track following error"},
    {0x0C, 0x00, "write error"},
    {0x0C, 0x07, "write error, recovery needed"},
    {0x0C, 0x09, "write error, loss of streaming"},
    {0x11, 0x00, "unrecovered read error"},
    {0x15, 0x00, "random positioning error"},
    {0x1A, 0x00, "parameter list length error"},
    {0x20, 0x00, "invalid command operation code"},
    {0x21, 0x00, "logical block address out of range"},
    {0x21, 0x02, "invalid address for write"},
    {0x24, 0x00, "invalid field in CDB"},
    {0x25, 0x00, "logical unit not supported"},
    {0x26, 0x00, "invalid field in parameter list"},
    {0x26, 0x01, "parameter not supported"},
    {0x26, 0x02, "parameter value invalid"},
    {0x27, 0x00, "write protected"},
    {0x28, 0x00, "not ready to ready change, medium may have changed"},
    {0x29, 0x00, "power on, reset, or bus device reset occurred"},
    {0x29, 0x01, "power on occurred"},
    {0x29, 0x02, "SCSI bus reset occurred"},
    {0x29, 0x03, "bus device reset function occurred"},
    {0x29, 0x04, "device internal reset"},
    {0x2A, 0x00, "parameters changed"},
    {0x2A, 0x01, "mode parameters changed"},
    {0x2C, 0x00, "command sequence error"},
    {0x2F, 0x00, "commands cleared by another initiator"},
    {0x30, 0x00, "incompatible medium installed"},
    {0x3A, 0x00, "medium not present"},
    {0x3A, 0x01, "medium not present, tray closed"},
    {0x3A, 0x02, "medium not present, tray open"},
    {0x3E, 0x00, "logical unit has not self-configured yet"},
    {0x3E, 0x01, "logical unit failure"},
    {0x3E, 0x02, "timeout on logical unit"},
    {0x3F, 0x00, "target operating conditions have changed"},
    {0x3F, 0x01, "microcode has been changed"},
    {0x3F, 0x03, "inquiry data has changed"},
    {0x40, 0x00, "RAM failure"},
    {0x44, 0x00, "internal target failure"},
    {0x45, 0x00, "select or reselect failure"},
    {0x47, 0x00, "SCSI parity error"},
    {0x48, 0x00, "initiator detected error message received"},
    {0x49, 0x00, "invalid message error"},
    {0x4A, 0x00, "command phase error"},
    {0x4B, 0x00, "data phase error"},
    {0x4C, 0x00, "logical unit failed self-configuration"},
    {0x4E, 0x00, "overlapped commands attempted"},
    {0x53, 0x00, "media load or eject failed"},
    {0x53, 0x02, "medium removal prevented"},
    {0x5A, 0x01, "operator medium removal request"},
    {0x5D, 0x00, "failure prediction threshold exceeded"},
};

struct NamedStatus {
    uint8_t value;
    std::string_view name;
};

// The values have gaps, so this table is searched rather than indexed. They must agree with the
// kStatus constants in ScsiOutcome.h.
constexpr NamedStatus kScsiStatus[] = {
    {0x00, "GOOD"},
    {0x02, "CHECK CONDITION"},
    {0x04, "CONDITION MET"},
    {0x08, "BUSY"},
    {0x10, "INTERMEDIATE"},
    {0x14, "INTERMEDIATE-CONDITION MET"},
    {0x18, "RESERVATION CONFLICT"},
    {0x22, "COMMAND TERMINATED"},
    {0x28, "TASK SET FULL"},
    {0x30, "ACA ACTIVE"},
    {0x40, "TASK ABORTED"},
};

// N is deduced from the array, so a table can gain rows without a count to keep in step.
template <std::size_t N>
std::string_view NameIn(const NamedStatus (&table)[N], uint8_t value) {
    for (const auto& entry : table) {
        if (entry.value == value) return entry.name;
    }
    return {};
}

// The system's text as one sentence: no trailing line feed, ending in a full stop.
std::string Sentence(std::string text) {
    // Strips line ends and spaces in whatever order they come: "Access denied. \r\n" becomes
    // "Access denied.". The empty test must come first, since back() on an empty string is
    // undefined.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    // Text that was blank stays empty instead of becoming a lone full stop; DescribeDriveError
    // relies on that to say that the system has no text.
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

}  // namespace

const char* SenseKeyName(uint8_t senseKeyByte) {
    // The mask keeps the index within 0 to 15 for any byte: 0x83 gives index 3, "MEDIUM ERROR".
    return kSenseKeyNames[senseKeyByte & 0x0F];
}

std::string_view AdditionalSenseText(uint8_t asc, uint8_t ascq) {
    // Both bytes must match. An unlisted qualifier does not fall back to its code's general text:
    // 04/05 returns empty although 04/00 is listed.
    for (const auto& entry : kAdditionalSense) {
        if (entry.asc == asc && entry.ascq == ascq) return entry.text;
    }
    return {};
}

std::string_view StatusName(uint8_t status) {
    return NameIn(kScsiStatus, status);
}

std::string DescribeDriveError(const CommandFailure& numbers) {
    std::string line = "Sense: ";
    // All three must be zero to count as no sense. Key 0 with 00/16 still carries a meaning and
    // reads "NO SENSE, operation in progress."
    if (numbers.senseKeyByte == 0 && numbers.asc == 0 && numbers.ascq == 0) {
        line += "none.";
    } else {
        line += SenseKeyName(numbers.senseKeyByte);
        const std::string_view meaning = AdditionalSenseText(numbers.asc, numbers.ascq);
        line += ", ";
        // An unlisted pair keeps its numbers in the line, so it can still be looked up elsewhere.
        // Both arms have to be std::string, hence the conversion of the view.
        line += meaning.empty() ? "additional sense " + text::Hex(numbers.asc, 2) + " " +
                                      text::Hex(numbers.ascq, 2) + " (not in this program's table)"
                                : std::string(meaning);
        line += ".";
    }
    // GOOD here does not mean that the command succeeded: one that was not delivered can carry
    // status 0, and then the error part below tells of the failure.
    const std::string_view status = StatusName(numbers.status);
    line +=
        " Status: " + (status.empty() ? text::Hex(numbers.status, 2) : std::string(status)) + ".";
    // Zero means there is no error code, so the line ends after the status.
    if (numbers.errorCode != 0) {
        const std::string system = Sentence(numbers.errorText);
        line += " Error " + text::Hex(numbers.errorCode, 4) + ": " +
                (system.empty() ? std::string("the system has no text for it.") : system);
    }
    return line;
}

}  // namespace fwpak::drive
