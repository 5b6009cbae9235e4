// Drive errors in words: the numbers of a failed command said in words.
#include <gtest/gtest.h>

#include "drive/SenseDecoding.h"

namespace fwpak::drive {
namespace {

struct Decoding {
    uint8_t key;
    uint8_t asc;
    uint8_t ascq;
    uint8_t status;
    uint32_t errorCode;
    const char* errorText;  // what the transport says of the error code
    const char* words;
};

TEST(SenseDecoding, SaysEachFailedCommandsNumbersInWords) {
    const Decoding cases[] = {
        {0x03, 0x0C, 0x00, 0x02, 0x0000, "",
         "Sense: MEDIUM ERROR, write error. Status: CHECK CONDITION."},
        {0x02, 0x04, 0x01, 0x02, 0x0000, "",
         "Sense: NOT READY, logical unit is in process of becoming ready. Status: CHECK "
         "CONDITION."},
        {0x05, 0x20, 0x00, 0x02, 0x0000, "",
         "Sense: ILLEGAL REQUEST, invalid command operation code. Status: CHECK CONDITION."},
        {0x05, 0x24, 0x00, 0x02, 0x0000, "",
         "Sense: ILLEGAL REQUEST, invalid field in CDB. Status: CHECK CONDITION."},
        {0x05, 0x26, 0x00, 0x02, 0x0000, "",
         "Sense: ILLEGAL REQUEST, invalid field in parameter list. Status: CHECK CONDITION."},
        {0x06, 0x29, 0x00, 0x02, 0x0000, "",
         "Sense: UNIT ATTENTION, power on, reset, or bus device reset occurred. Status: CHECK "
         "CONDITION."},
        {0x04, 0x44, 0x00, 0x02, 0x0000, "",
         "Sense: HARDWARE ERROR, internal target failure. Status: CHECK CONDITION."},
        {0x0B, 0x47, 0x00, 0x02, 0x0000, "",
         "Sense: ABORTED COMMAND, SCSI parity error. Status: CHECK CONDITION."},
        // The upper bits of the key byte (here incorrect length) leave the key's name as it is.
        {0x25, 0x00, 0x00, 0x02, 0x0000, "",
         "Sense: ILLEGAL REQUEST, no additional sense information. Status: CHECK CONDITION."},
        // A code outside the table is given as numbers.
        {0x05, 0x5A, 0x07, 0x02, 0x0000, "",
         "Sense: ILLEGAL REQUEST, additional sense 5A 07 (not in this program's table). Status: "
         "CHECK CONDITION."},
        // A command that never reached the drive: the error code and the system's text for it.
        {0x00, 0x00, 0x00, 0x00, 0x006E, "Connection timed out",
         "Sense: none. Status: GOOD. Error 006E: Connection timed out."},
        {0x00, 0x00, 0x00, 0x08, 0x3008,
         "The drive did not carry out the command: status 08 (BUSY).",
         "Sense: none. Status: BUSY. Error 3008: The drive did not carry out the command: status "
         "08 (BUSY)."},
        // Windows texts end in a line feed; codes beyond four digits are read whole.
        {0x00, 0x00, 0x00, 0x00, 0xE0000001,
         "The transfer is longer than the data buffer; the command was not sent.\r\n",
         "Sense: none. Status: GOOD. Error E0000001: The transfer is longer than the data buffer; "
         "the command was not sent."},
        {0x00, 0x00, 0x00, 0x00, 0x0079, "",
         "Sense: none. Status: GOOD. Error 0079: the system has no text for it."},
        // GOOD, but less data than asked for: the channel says how much came.
        {0x00, 0x00, 0x00, 0x00, 0xE0000004,
         "The drive sent 12288 of the 16384 bytes the command asked for.",
         "Sense: none. Status: GOOD. Error E0000004: The drive sent 12288 of the 16384 bytes the "
         "command asked for."},
        {0x00, 0x00, 0x00, 0x3C, 0x0000, "", "Sense: none. Status: 3C."},
    };
    for (const auto& c : cases) {
        CommandFailure failure;
        failure.senseKeyByte = c.key;
        failure.asc = c.asc;
        failure.ascq = c.ascq;
        failure.status = c.status;
        failure.errorCode = c.errorCode;
        failure.errorText = c.errorText;
        EXPECT_EQ(DescribeDriveError(failure), c.words) << c.words;
    }
}

}  // namespace
}  // namespace fwpak::drive
