// Words for the numbers of a failed drive command: the sense key, the additional sense code and
// qualifier, the status byte and the channel's error code. Pure and portable: the meaning of an
// error code belongs to the transport that made it, so its text comes with the failure
// (CDDrive::LastFailure).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "drive/CommandFailure.h"

namespace fwpak::drive {

// The name of the sense key in the low four bits of sense byte 2 ("MEDIUM ERROR"); the upper
// bits (filemark, end of medium, incorrect length) do not change it.
const char* SenseKeyName(uint8_t senseKeyByte);

// The meaning of an additional sense code and qualifier among the codes a flash can meet (not
// ready, medium and hardware errors, illegal requests, unit attentions, aborted commands...);
// empty for a code outside the table.
std::string_view AdditionalSenseText(uint8_t asc, uint8_t ascq);

// The SCSI status's name ("CHECK CONDITION"); empty for a value without one.
std::string_view StatusName(uint8_t status);

// One line that says the numbers in words, e.g. "Sense: MEDIUM ERROR, write error. Status:
// CHECK CONDITION." and, for a non-zero error code, " Error 006E: " and the failure's error
// text (or a note that the system has no text for it).
std::string DescribeDriveError(const CommandFailure& failure);

}  // namespace fwpak::drive
