// Drive errors in words: the numbers of a failure message read back and said in words.
#include <gtest/gtest.h>

#include "drive/SenseDecoding.h"

namespace fwpak::drive {
namespace {

struct Decoding {
    const char* message;
    StatusKind kind;
    const char* errorText;  // what the transport says of the error code
    const char* words;
};

TEST(SenseDecoding, SaysEachFailureMessageInWords) {
    const Decoding cases[] = {
        {"Write Buffer> 03 0C 00. 02, 0000", StatusKind::Scsi, "",
         "Sense: MEDIUM ERROR, write error. Status: CHECK CONDITION."},
        {"Read Buffer> 02 04 01. 02, 0000", StatusKind::Scsi, "",
         "Sense: NOT READY, logical unit is in process of becoming ready. Status: CHECK "
         "CONDITION."},
        {"Write Buffer> 05 20 00. 02, 0000", StatusKind::Scsi, "",
         "Sense: ILLEGAL REQUEST, invalid command operation code. Status: CHECK CONDITION."},
        {"Entry critical> 05 24 00. 02, 0000", StatusKind::Scsi, "",
         "Sense: ILLEGAL REQUEST, invalid field in CDB. Status: CHECK CONDITION."},
        {"Write Profile> 05 26 00. 02, 0000", StatusKind::Scsi, "",
         "Sense: ILLEGAL REQUEST, invalid field in parameter list. Status: CHECK CONDITION."},
        {"Read Flash ID> 06 29 00. 02, 0000", StatusKind::Scsi, "",
         "Sense: UNIT ATTENTION, power on, reset, or bus device reset occurred. Status: CHECK "
         "CONDITION."},
        {"Write Buffer> 04 44 00. 02, 0000", StatusKind::Scsi, "",
         "Sense: HARDWARE ERROR, internal target failure. Status: CHECK CONDITION."},
        {"Write Buffer> 0B 47 00. 02, 0000", StatusKind::Scsi, "",
         "Sense: ABORTED COMMAND, SCSI parity error. Status: CHECK CONDITION."},
        // The upper bits of the key byte (here incorrect length) leave the key's name as it is.
        {"Read Buffer> 25 00 00. 02, 0000", StatusKind::Scsi, "",
         "Sense: ILLEGAL REQUEST, no additional sense information. Status: CHECK CONDITION."},
        // A code outside the table is given as numbers.
        {"Write Buffer> 05 5A 07. 02, 0000", StatusKind::Scsi, "",
         "Sense: ILLEGAL REQUEST, additional sense 5A 07 (not in this program's table). Status: "
         "CHECK CONDITION."},
        // A command that never reached the drive: the error code and the system's text for it.
        {"Read Buffer> 00 00 00. 00, 006E", StatusKind::Scsi, "Connection timed out",
         "Sense: none. Status: GOOD. Error 006E: Connection timed out."},
        {"Write Buffer> 00 00 00. 08, 3008", StatusKind::Scsi,
         "The drive did not carry out the command: status 08 (BUSY).",
         "Sense: none. Status: BUSY. Error 3008: The drive did not carry out the command: status "
         "08 (BUSY)."},
        // Windows texts end in a line feed; codes beyond four digits are read whole.
        {"Write Buffer> 00 00 00. 00, E0000001", StatusKind::Scsi,
         "The transfer is longer than the data buffer; the command was not sent.\r\n",
         "Sense: none. Status: GOOD. Error E0000001: The transfer is longer than the data buffer; "
         "the command was not sent."},
        {"Write Buffer> 00 00 00. 00, 0079", StatusKind::Scsi, "",
         "Sense: none. Status: GOOD. Error 0079: the system has no text for it."},
        // On ASPI the status byte is the request's status.
        {"Write Buffer> 03 0C 00. 04, 0000", StatusKind::AspiRequest, "",
         "Sense: MEDIUM ERROR, write error. Status: error."},
        {"Write Buffer> 00 00 00. 3C, 0000", StatusKind::Scsi, "", "Sense: none. Status: 3C."},
    };
    for (const auto& c : cases) {
        const auto numbers = ParseDriveErrorMessage(c.message);
        ASSERT_TRUE(numbers.has_value()) << c.message;
        EXPECT_EQ(DescribeDriveError(*numbers, c.kind, c.errorText), c.words) << c.message;
    }
}

TEST(SenseDecoding, ReadsTheNumbersOfTheMessageExactly) {
    EXPECT_EQ(ParseDriveErrorMessage("Write Buffer> 03 0C 00. 02, 0000"),
              (DriveErrorNumbers{0x03, 0x0C, 0x00, 0x02, 0}));
    EXPECT_EQ(ParseDriveErrorMessage("Read Buffer> FF A1 B2. C3, 1003"),
              (DriveErrorNumbers{0xFF, 0xA1, 0xB2, 0xC3, 0x1003}));
    EXPECT_EQ(ParseDriveErrorMessage("Write Buffer> 00 00 00. 00, E0000002"),
              (DriveErrorNumbers{0, 0, 0, 0, 0xE0000002}));
}

TEST(SenseDecoding, OtherMessagesAreNotDriveErrors) {
    for (const char* message : {
             "Write Buffer> a transfer of 20000 bytes is refused: the data buffer holds 16384.",
             "Write Buffer> no drive is selected.",
             "> 03 0C 00. 02, 0000",                   // no command named
             "Write Buffer> 03 0C 00. 02, 000",        // too few digits
             "Write Buffer> 03 0C 00. 02, 000000000",  // too many
             "Write Buffer> 03 0c 00. 02, 0000",       // not the channel's upper case
             "Write Buffer> 03 0C 00, 02, 0000",       // not the channel's punctuation
             "Write Buffer> 03 0C 00. 02, 0000\n",     // more after the code
             "Compare BIN and DRAM fail!",
             "",
         }) {
        EXPECT_FALSE(ParseDriveErrorMessage(message).has_value()) << message;
    }
}

}  // namespace
}  // namespace fwpak::drive
