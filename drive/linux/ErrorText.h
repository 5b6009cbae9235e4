// Readable texts for the error codes the Linux transport records: errno values in the
// system's own words, and the codes for host, driver and SCSI status failures.
#pragma once

#include <cstdint>
#include <string>

namespace fwpak::drive::linuxos {

// Empty when the code means nothing to this transport.
std::string ErrorText(uint32_t errorCode);

}  // namespace fwpak::drive::linuxos
