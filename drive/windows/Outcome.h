// How one pass-through request or one ASPI request ended, turned into the channel's
// CommandOutcome. Pure: each sees only the numbers the system filled in, so every case can be
// tested without a drive (and on any build machine).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "drive/Transport.h"

namespace fwpak::drive::windows {

// What DeviceIoControl left in the pass-through request.
struct PassThroughReply {
    bool controlOk = false;          // DeviceIoControl returned nonzero
    uint32_t lastError = 0;          // GetLastError() read right after the call
    uint8_t scsiStatus = 0;          // ScsiStatus
    std::span<const uint8_t> sense;  // the request's sense area
};

// What the ASPI library left in an execute-command request.
struct AspiReply {
    uint8_t srbStatus = 0;  // SRB_Status; 0 (pending) when the wait ran out
    uint8_t haStat = 0;     // SRB_HaStat
    uint8_t targStat = 0;   // SRB_TargStat
    uint32_t lastError = 0;
    std::span<const uint8_t> sense;  // SenseArea
};

// Error codes for failures that carry no system error. They lie in the range Windows leaves to
// applications (bit 29 set), so they never stand for a system error; ErrorText names each.
inline constexpr uint32_t kScsiStatusError = 0xE0010000;  // + SCSI status byte
inline constexpr uint32_t kAspiStatusError = 0xE0020000;  // + SRB_Status << 8 + SRB_HaStat
inline constexpr uint32_t kAspiTimedOut = 0xE0030000;     // still pending when the wait ran out

// Classifies in this order: the call failed (its last-error code); then the device's status
// and sense, as drive/ScsiOutcome.h reads them for every transport. A status with which the
// device did not carry the command out is not delivered, with the status in its error code. The
// outcome's status is the SCSI status byte. A delivered command's error code is the last-error code
// read after the call, as the channel records it.
CommandOutcome ClassifyPassThroughReply(const PassThroughReply& reply);

// Classifies in this order: still pending (the wait ran out); completed (SS_COMP, the target's
// GOOD); an error with CHECK CONDITION and usable sense (delivered, with its sense); anything
// else (aborted, no such adapter or device, host adapter error, other target status) not
// delivered, with SRB_Status and SRB_HaStat in its error code. The outcome's status is the SCSI
// status the request carries (SRB_TargStat; GOOD for SS_COMP and for a request still pending),
// as on every transport, so an error request never reads as clean. The library reports no
// transfer count: a short transfer shows only where the host adapter reports a data overrun or
// underrun (SRB_HaStat 12h), which fails the request like any host adapter error.
CommandOutcome ClassifyAspiReply(const AspiReply& reply);

// What a code of the Windows transports stands for (the channel's own codes and system error
// codes included).
ErrorKind OwnErrorKind(uint32_t errorCode);

// The text of an error code this transport makes itself; empty for any other code.
std::string OwnErrorText(uint32_t errorCode);

}  // namespace fwpak::drive::windows
