// The transport to this machine's real drives (SG_IO on Linux, pass-through on Windows).
#pragma once

#include <memory>

#include "drive/Transport.h"

namespace fwpak::drive {

std::unique_ptr<Transport> MakeNativeTransport();

}  // namespace fwpak::drive
