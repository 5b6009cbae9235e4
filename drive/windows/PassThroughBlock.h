// The request block of one pass-through command: the system's SCSI_PASS_THROUGH_DIRECT
// structure, four filler bytes and the sense area, as DeviceIoControl takes it with
// IOCTL_SCSI_PASS_THROUGH_DIRECT. Windows builds only.
#pragma once

#include <windows.h>
// The structure and the control code come from the toolchain's own header.
#include <ntddscsi.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "drive/Transport.h"

namespace fwpak::drive::windows {

inline constexpr uint8_t kSenseInfoLength = 24;  // sense bytes the driver may write
inline constexpr std::size_t kSenseAreaSize = 32;
inline constexpr uint8_t kCdbLength = 12;

struct PassThroughBlock {
    SCSI_PASS_THROUGH_DIRECT request;
    ULONG filler;
    UCHAR sense[kSenseAreaSize];
};

inline constexpr uint32_t kIoctlScsiPassThroughDirect = IOCTL_SCSI_PASS_THROUGH_DIRECT;
static_assert(kIoctlScsiPassThroughDirect == 0x4D014);
static_assert(SCSI_IOCTL_DATA_IN == 1 && SCSI_IOCTL_DATA_OUT == 0);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, ScsiStatus) == 2);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, DataIn) == 8);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, DataTransferLength) == 12);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, TimeOutValue) == 16);
#if defined(__i386__)
// The 32-bit layout: a 44-byte structure, the sense area at 48, an 80-byte block.
static_assert(sizeof(SCSI_PASS_THROUGH_DIRECT) == 44);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, DataBuffer) == 20);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, SenseInfoOffset) == 24);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, Cdb) == 28);
static_assert(offsetof(PassThroughBlock, sense) == 48);
static_assert(sizeof(PassThroughBlock) == 80);
#elif defined(__x86_64__)
// The 64-bit layout: the pointer is 8 bytes on an 8-byte boundary, the structure 56 bytes; the
// block grows, the sense area still follows the structure and its filler.
static_assert(sizeof(SCSI_PASS_THROUGH_DIRECT) == 56);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, DataBuffer) == 24);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, SenseInfoOffset) == 32);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, Cdb) == 36);
static_assert(offsetof(PassThroughBlock, sense) == 60);
static_assert(sizeof(PassThroughBlock) == 96);
#endif

// Clears the block and fills it for `command` to the device at `address`: structure length,
// address, 12-byte CDB (bytes 12-15 zero), sense length 24, direction (1 in, 0 out), transfer
// length, time-out in seconds, data buffer, sense offset.
inline void FillPassThroughBlock(PassThroughBlock& block, const ScsiCommand& command,
                                 const DeviceAddress& address) {
    block = PassThroughBlock{};
    SCSI_PASS_THROUGH_DIRECT& request = block.request;
    request.Length = sizeof(SCSI_PASS_THROUGH_DIRECT);
    request.PathId = address.haId;
    request.TargetId = address.target;
    request.Lun = address.lun;
    request.CdbLength = kCdbLength;
    request.SenseInfoLength = kSenseInfoLength;
    request.DataIn =
        command.direction == DataDirection::In ? SCSI_IOCTL_DATA_IN : SCSI_IOCTL_DATA_OUT;
    request.DataTransferLength = static_cast<ULONG>(command.data.size());
    request.TimeOutValue = command.timeoutSeconds;
    request.DataBuffer = command.data.data();
    request.SenseInfoOffset = offsetof(PassThroughBlock, sense);
    std::copy(command.cdb.begin(), command.cdb.end(), request.Cdb);
}

// The block as bytes, the way DeviceIoControl takes it.
inline std::span<uint8_t> BlockBytes(PassThroughBlock& block) {
    return {reinterpret_cast<uint8_t*>(&block), sizeof block};
}

}  // namespace fwpak::drive::windows
