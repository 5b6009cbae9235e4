// Words for the numbers of a failed drive command: the sense key, the additional sense code and
// qualifier, the status byte and the channel's error code. Pure and portable: the meaning of an
// error code belongs to the transport that made it, so its text is handed in by the caller
// (Transport::ErrorText).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fwpak::drive {

// The name of the sense key in the low four bits of sense byte 2 ("MEDIUM ERROR"); the upper
// bits (filemark, end of medium, incorrect length) do not change it.
const char* SenseKeyName(uint8_t senseKeyByte);

// The meaning of an additional sense code and qualifier among the codes a flash can meet (not
// ready, medium and hardware errors, illegal requests, unit attentions, aborted commands...);
// empty for a code outside the table.
std::string_view AdditionalSenseText(uint8_t asc, uint8_t ascq);

// What the status byte of the channel holds: the device's SCSI status on the pass-through
// transports, the request's status on ASPI.
enum class StatusKind : uint8_t { Scsi, AspiRequest };

// The status's name ("CHECK CONDITION", "error"...); empty for a value without one.
std::string_view StatusName(uint8_t status, StatusKind kind);

// The numbers of the channel's text of a failed command, "KK AA QQ. SS, EEEE": sense key
// byte, additional sense code, qualifier, status and error code (four hex digits or more).
struct DriveErrorNumbers {
    uint8_t senseKeyByte = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
    uint8_t status = 0;
    uint32_t errorCode = 0;
    friend bool operator==(const DriveErrorNumbers&, const DriveErrorNumbers&) = default;
};

// The numbers of a command's failure message, "<command>> KK AA QQ. SS, EEEE"
// ("Write Buffer> 03 0C 00. 02, 0000"); nothing for any other text.
std::optional<DriveErrorNumbers> ParseDriveErrorMessage(std::string_view message);

// One line that says the numbers in words, e.g. "Sense: MEDIUM ERROR, write error. Status:
// CHECK CONDITION." and, for a non-zero error code, " Error 006E: " + `errorText` (or a note
// that the system has no text for it).
std::string DescribeDriveError(const DriveErrorNumbers& numbers, StatusKind kind,
                               const std::string& errorText);

}  // namespace fwpak::drive
