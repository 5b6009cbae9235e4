// The SG_IO request for one command, as a pure function of the command: the 12-byte block, the
// data direction and length (none when the command moves no data), the time-out in
// milliseconds as the kernel takes it, and the room for the sense bytes. The caller owns the
// block and sense storage the request points into; nothing is sent here.
#pragma once

#include <scsi/sg.h>

#include <array>
#include <cstddef>

#include "drive/Transport.h"

namespace fwpak::drive::linuxos {

inline constexpr unsigned kSgCdbLength = 12;
inline constexpr std::size_t kSgSenseBufferSize = 64;  // room for fixed and descriptor sense

// What the request points into: it must outlive the ioctl.
struct SgRequestStorage {
    std::array<unsigned char, kSgCdbLength> cdb{};
    std::array<unsigned char, kSgSenseBufferSize> sense{};
};

sg_io_hdr_t MakeSgRequest(const ScsiCommand& command, SgRequestStorage& storage);

// How many bytes of a data-in command the kernel says arrived: the request's length less its
// residual count, none when the call failed, never more than the length (a driver that does
// not count leaves the residue 0: all of it).
std::size_t TransferredIn(const ScsiCommand& command, const sg_io_hdr_t& request, int ioctlResult);

}  // namespace fwpak::drive::linuxos
