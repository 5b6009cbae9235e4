// The drive helper's work: answer the program's requests with one transport (SG_IO in the
// helper program, the simulated machine in tests) until the program closes the channel.
#pragma once

#include "drive/Transport.h"
#include "drive/helper/Channel.h"

namespace fwpak::drive::helper {

inline constexpr int kHelperEnded = 0;         // the program closed the channel
inline constexpr int kHelperStreamBroken = 1;  // a frame too long, or a reply that found no reader

// Greets, then serves one request after another. Opens only devices that the transport's own
// scan offers, under the path the scan gives; executes only complete, well-formed commands.
// Returns when the channel ends (a frame cut short executes nothing) or a reply cannot be sent.
int ServeRequests(Transport& transport, Channel& channel);

}  // namespace fwpak::drive::helper
