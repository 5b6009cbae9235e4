// What the test ASPI library offers the tests besides the two ASPI entry points: its drives, the
// requests it received and a way to hold a request that then never ends by itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "drive/sim/SimDrive.h"
#include "drive/windows/AspiSrb.h"

namespace fwpak::test {

// One execute-command request as it arrived, and where it lay.
struct ReceivedRequest {
    const void* address = nullptr;
    drive::windows::SrbExecScsiCmd bytes{};
};

struct TestAspiControl {
    // The drive at `haId`/`target`; null where there is none.
    drive::sim::SimDrive* (*drive)(uint8_t haId, uint8_t target);
    // The next request with this operation code stays pending: an abort request for it is
    // acknowledged but the request ends only at releaseHeld.
    void (*holdNext)(uint8_t opcode);
    // Ends every held request late, as a driver may: fills its data area with 0xEE, sets the
    // status "aborted" and signals its event.
    void (*releaseHeld)();
    // Copies of every execute-command request received, in order.
    std::vector<ReceivedRequest> (*received)();
    // The requests named by every abort request received, in order.
    std::vector<const void*> (*aborted)();
};

// The name under which the library exports a function returning its TestAspiControl.
inline constexpr const char* kTestAspiControlName = "FwpakTestAspiControl";

// The devices of the test library: a hard disk at adapter 0 target 0 that answers INQUIRY with
// the identity of the first sample model (peripheral type 0), a drive of that model at adapter 0
// target 1 and a device of another identity at adapter 1 target 0.
inline constexpr uint8_t kDiskHa = 0, kDiskTarget = 0;
inline constexpr uint8_t kSampleDriveHa = 0, kSampleDriveTarget = 1;
inline constexpr uint8_t kOtherDeviceHa = 1, kOtherDeviceTarget = 0;

}  // namespace fwpak::test
