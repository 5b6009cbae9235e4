// The Windows transports as the tests use them: with simulated drives behind them (a double of
// the system calls, the test ASPI library), so the program may send them stand-in profile code.
#pragma once

#include "drive/ForwardingTransport.h"

namespace fwpak::test {

class SimulatedDrives : public drive::ForwardingTransport {
  public:
    using ForwardingTransport::ForwardingTransport;
    bool Simulated() const override { return true; }
};

}  // namespace fwpak::test
