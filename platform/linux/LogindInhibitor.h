// Holding off shutdown on Linux: an inhibitor lock of systemd-logind, taken over D-Bus. logind
// keeps the lock while the file descriptor it hands out stays open.
#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

namespace fwpak::platform::linuxos {

// Takes a "block" lock on shutdown, sleep and idle from logind on the bus at `busAddress` (the
// system bus when empty). Null when there is no such bus, no logind, or logind refuses; nothing
// is reported then.
std::unique_ptr<ShutdownHold> TakeLogindInhibitor(const std::string& busAddress,
                                                  const std::string& who, const std::string& why);

}  // namespace fwpak::platform::linuxos
