// The drive named with --device, checked before the flash begins: a path that is none of this
// machine's optical drives is named with the reason, before any warning is shown or anything
// is sent.
#pragma once

#include <optional>
#include <string>

#include "drive/Transport.h"

namespace fwpak::cli {

struct DeviceRefusal {
    std::string message;  // "/dev/sr0: No such file or directory"
    int exitCode;
};

// Nothing when `device` is a drive `transport` finds (the transport offers only that device);
// otherwise why it cannot be flashed: absent, or not an optical drive and what it is instead.
std::optional<DeviceRefusal> CheckNamedDevice(const std::string& device,
                                              drive::Transport& transport);

}  // namespace fwpak::cli
