// What a SCSI status and the sense bytes mean, in one place for every transport: the status
// values, the sense normaliser (fixed or descriptor format in, key/ASC/ASCQ out) and the one
// classification of a status. Each adapter maps only its own system's codes (ioctl, host,
// driver, SRB) and hands the device's status and sense bytes to these.
#pragma once

#include <cstdint>
#include <span>

namespace fwpak::drive {

// SCSI status values.
inline constexpr uint8_t kStatusGood = 0x00;
inline constexpr uint8_t kStatusCheckCondition = 0x02;
inline constexpr uint8_t kStatusConditionMet = 0x04;
inline constexpr uint8_t kStatusBusy = 0x08;
inline constexpr uint8_t kStatusIntermediate = 0x10;
inline constexpr uint8_t kStatusIntermediateConditionMet = 0x14;
inline constexpr uint8_t kStatusReservationConflict = 0x18;
inline constexpr uint8_t kStatusCommandTerminated = 0x22;
inline constexpr uint8_t kStatusTaskSetFull = 0x28;
inline constexpr uint8_t kStatusAcaActive = 0x30;
inline constexpr uint8_t kStatusTaskAborted = 0x40;

// The sense data reduced to what the channel reports. Fixed format keeps the whole of byte 2
// (filemark, end-of-medium and incorrect-length bits included), as the channel's callers
// expect; descriptor format gives its key, code and qualifier from bytes 1, 2 and 3.
struct SenseHeader {
    uint8_t keyByte = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
    bool Empty() const { return keyByte == 0 && asc == 0 && ascq == 0; }
};

// Reads the sense bytes a device returned, in either format: fixed (response code 70h or 71h;
// key byte 2, code and qualifier bytes 12 and 13, as far as the additional length in byte 7
// reaches) or descriptor (72h or 73h; bytes 1, 2 and 3). Missing bytes read as zero, and so does
// the whole header of an answer with any other response code: it is not sense data.
SenseHeader NormalizeSense(std::span<const uint8_t> sense);

// What a device's status says about the command, decided in this order: a status with which
// the device carried the command out; a CHECK CONDITION (or COMMAND TERMINATED) with usable
// sense data; anything else (BUSY, RESERVATION CONFLICT, a CHECK CONDITION without sense, ...),
// which must never pass for success: its sense triple would read 0 0 0.
enum class StatusMeaning { Completed, CheckConditionWithSense, NotCarriedOut };
StatusMeaning ClassifyStatus(uint8_t status, const SenseHeader& sense);

}  // namespace fwpak::drive
