/*
 * Builds the SG_IO header before the call and reads its residual count afterwards. The header
 * holds raw pointers into the storage and the command's data, so both must stay alive and in place
 * until the ioctl returns. TransferredIn needs that same header once the kernel has updated it.
 */
#include "drive/linux/SgRequest.h"

#include <algorithm>

namespace fwpak::drive::linuxos {

namespace {

// The channel keeps its time-out in seconds; the kernel counts milliseconds.
constexpr unsigned kMillisecondsPerSecond = 1000;

}  // namespace

sg_io_hdr_t MakeSgRequest(const ScsiCommand& command, SgRequestStorage& storage) {
    std::copy(command.cdb.begin(), command.cdb.end(), storage.cdb.begin());
    storage.sense.fill(0);

    sg_io_hdr_t request{};
    // The sg interface requires this letter in the header.
    request.interface_id = 'S';
    request.cmd_len = kSgCdbLength;
    request.cmdp = storage.cdb.data();
    if (command.data.empty()) {
        // A command without data names no direction and no buffer, whatever the caller passed.
        request.dxfer_direction = SG_DXFER_NONE;
        request.dxfer_len = 0;
        request.dxferp = nullptr;
    } else {
        request.dxfer_direction =
            command.direction == DataDirection::In ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
        request.dxfer_len = static_cast<unsigned>(command.data.size());
        request.dxferp = command.data.data();
    }
    request.mx_sb_len = static_cast<unsigned char>(storage.sense.size());
    request.sbp = storage.sense.data();
    // 30 seconds become 30000.
    request.timeout = static_cast<unsigned>(command.timeoutSeconds) * kMillisecondsPerSecond;
    return request;
}

std::size_t TransferredIn(const ScsiCommand& command, const sg_io_hdr_t& request, int ioctlResult) {
    if (command.direction != DataDirection::In || ioctlResult < 0) return 0;
    const std::size_t length = command.data.size();
    if (request.resid <= 0) return length;
    const auto residue = static_cast<std::size_t>(request.resid);
    // With 2048 bytes requested, a residue of 48 gives 2000; a residue of 2048 or more gives 0,
    // where the unsigned subtraction would otherwise wrap round.
    return residue >= length ? 0 : length - residue;
}

}  // namespace fwpak::drive::linuxos
