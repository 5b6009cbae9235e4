/*
 * Builds the request that DeviceIoControl takes from a command and a drive address, starting from
 * zero so that nothing of the previous command's status or sense remains.
 */
#include "drive/windows/PassThroughBlock.h"

#include <algorithm>

namespace fwpak::drive::windows {

void FillPassThroughBlock(PassThroughBlock& block, const ScsiCommand& command,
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
    // Only the pointer is stored, so the caller's buffer must stay alive until the request ends.
    request.DataBuffer = command.data.data();
    // Counted from the start of the request: 48 in the 32-bit layout, 60 in the 64-bit one.
    request.SenseInfoOffset = offsetof(PassThroughBlock, sense);
    std::copy(command.cdb.begin(), command.cdb.end(), request.Cdb);
}

}  // namespace fwpak::drive::windows
