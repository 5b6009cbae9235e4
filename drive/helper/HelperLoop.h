// The drive helper's work: answer the program's requests with one transport (SG_IO in the
// helper program, the simulated machine in tests) until the program closes the channel.
#pragma once

#include <functional>
#include <memory>

#include "drive/Transport.h"
#include "drive/helper/Channel.h"
#include "platform/Platform.h"

namespace fwpak::drive::helper {

inline constexpr int kHelperEnded = 0;         // the program closed the channel
inline constexpr int kHelperStreamBroken = 1;  // a frame too long, or a reply that found no reader

// Holds off the system's shutdown for the helper itself; null when no hold can be had.
using HoldOffShutdown = std::function<std::unique_ptr<platform::ShutdownHold>()>;

// Greets, then serves one request after another. Opens only devices that the transport's own
// scan offers, under the path the scan gives; executes only complete, well-formed commands of
// the allow-list, those that change the drive only on a device opened exclusively. From the
// first command that changes a drive until that device is closed, the helper holds off the
// shutdown itself (`holdOffShutdown`), whatever happens to the program that asked.
// Returns when the channel ends (a frame cut short executes nothing) or a reply cannot be sent.
int ServeRequests(Transport& transport, Channel& channel,
                  const HoldOffShutdown& holdOffShutdown = {});

}  // namespace fwpak::drive::helper
