// A WNASPI32.DLL for the tests, backed by simulated drives. Requests to an address with a drive
// are carried out on a worker thread after a short delay, which then sets the request's status
// and signals its event, as the library does. Built in three kinds (FWPAK_TEST_ASPI_KIND): a
// working library, one without SendASPI32Command, one whose support information reports no
// completion.
#include <windows.h>

#include <algorithm>
#include <deque>

#include "drive/sim/SimDrive.h"
#include "drive/windows/AspiSrb.h"
#include "tests/windows/TestAspiControl.h"

using fwpak::drive::windows::SrbAbort;
using fwpak::drive::windows::SrbExecScsiCmd;
namespace aspi = fwpak::drive::windows;

namespace {

// Accepts ASPI requests, carries them out on in-memory drives and lets a test inspect or stall
// them. An execute request is copied into a log, marked pending and queued; a single worker thread
// takes it from the queue, runs it on the addressed drive, writes the result and signals the
// caller's event. A request picked for holding goes to a separate list that the worker does not
// read, and ends when the test releases it. Both sides share one Library object whose lock guards
// the queue, the lists and the hold code, but not the drives.
constexpr DWORD kCompletionDelayMs = 1;

fwpak::drive::sim::SimDriveConfig Config(const char* vendor, const char* product,
                                         const char* revision, std::array<uint8_t, 4> flashId) {
    fwpak::drive::sim::SimDriveConfig config;
    config.vendor = vendor;
    config.product = product;
    config.revision = revision;
    config.flashId = flashId;
    return config;
}

// Everything the library keeps; made on first use and never destroyed (the worker may run
// until the process ends).
struct Library {
    CRITICAL_SECTION lock;
    // Auto-reset, so several signals that arrive while the worker is busy may merge into one; the
    // worker therefore empties the whole queue after each wake-up.
    HANDLE wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::deque<SrbExecScsiCmd*> queue;
    std::vector<SrbExecScsiCmd*> held;
    // An int, so that -1 can mean no hold: it equals no operation code from 0 to 255.
    int holdOpcode = -1;
    std::vector<fwpak::test::ReceivedRequest> received;
    std::vector<const void*> aborted;
    fwpak::drive::sim::SimDrive sampleDrive{
        Config("NORDA", "CDW-4816", "A150", {0x37, 0x8C, 0x00, 0x01})};
    fwpak::drive::sim::SimDrive otherDevice{
        Config("OTHERCO", "DVD-RW 9000", "1.00", {0xFF, 0xFF, 0, 0})};
    fwpak::drive::sim::SimDrive disk{[] {
        auto config = Config("NORDA", "CDW-4816", "A150", {0xFF, 0xFF, 0, 0});
        config.deviceType = 0x00;  // direct-access device
        return config;
    }()};
    bool workerStarted = false;

    Library() { InitializeCriticalSection(&lock); }

    fwpak::drive::sim::SimDrive* Drive(uint8_t haId, uint8_t target) {
        using namespace fwpak::test;
        if (haId == kDiskHa && target == kDiskTarget) return &disk;
        if (haId == kSampleDriveHa && target == kSampleDriveTarget) return &sampleDrive;
        if (haId == kOtherDeviceHa && target == kOtherDeviceTarget) return &otherDevice;
        return nullptr;
    }
};

Library& TheLibrary() {
    static Library* library = new Library;
    return *library;
}

// Carries one request out on its drive and fills in what the library reports.
void Complete(Library& library, SrbExecScsiCmd& srb) {
    fwpak::drive::sim::SimDrive* drive = library.Drive(srb.SRB_HaId, srb.SRB_Target);
    fwpak::drive::ScsiCommand command;
    std::copy_n(srb.CDBByte, command.cdb.size(), command.cdb.begin());
    command.direction = (srb.SRB_Flags & aspi::kSrbDirIn) != 0 ? fwpak::drive::DataDirection::In
                                                               : fwpak::drive::DataDirection::Out;
    command.data = std::span<uint8_t>(srb.SRB_BufPointer, srb.SRB_BufLen);
    const fwpak::drive::CommandOutcome outcome = drive->Execute(command);
    if (!outcome.delivered) {
        srb.SRB_HaStat = 0x11;  // selection time-out
        srb.SRB_Status = aspi::kSsErr;
    } else if (outcome.senseKeyByte != 0) {
        srb.SRB_TargStat = 0x02;  // CHECK CONDITION
        // Fixed-format sense data: response code 0x70 in byte 0, the key in byte 2 and the two
        // additional codes in bytes 12 and 13, the last ones a 14-byte area has.
        srb.SenseArea[0] = 0x70;
        srb.SenseArea[2] = outcome.senseKeyByte;
        srb.SenseArea[7] = 6;  // additional length: bytes 8-13, as far as the 14-byte area holds
        srb.SenseArea[12] = outcome.asc;
        srb.SenseArea[13] = outcome.ascq;
        // Written after the sense bytes, since leaving the pending state tells a polling caller
        // that the rest is filled in.
        srb.SRB_Status = aspi::kSsErr;
    } else {
        srb.SRB_Status = aspi::kSsComp;
    }
}

DWORD WINAPI Worker(void*) {
    Library& library = TheLibrary();
    for (;;) {
        WaitForSingleObject(library.wake, INFINITE);
        for (;;) {
            EnterCriticalSection(&library.lock);
            if (library.queue.empty()) {
                LeaveCriticalSection(&library.lock);
                break;
            }
            SrbExecScsiCmd* srb = library.queue.front();
            library.queue.pop_front();
            LeaveCriticalSection(&library.lock);
            // The lock is already released, so the delay and the drive's work hold up neither new
            // requests nor the control functions.
            Sleep(kCompletionDelayMs);
            Complete(library, *srb);
            // The last use of the request: once its event is signalled the caller may free it.
            SetEvent(static_cast<HANDLE>(srb->SRB_PostProc));
        }
    }
}

[[maybe_unused]] DWORD Execute(Library& library, SrbExecScsiCmd* srb) {
    EnterCriticalSection(&library.lock);
    // Copied before any field is changed, so the log shows the request as it arrived, and before
    // the address check, so rejected requests are logged too.
    library.received.push_back({srb, *srb});
    if (library.Drive(srb->SRB_HaId, srb->SRB_Target) == nullptr || srb->SRB_Lun != 0) {
        LeaveCriticalSection(&library.lock);
        // Adapters 0 and 1 exist, so a wrong target or unit there is a missing device, while
        // adapter 2 and up is invalid. The answer is final at once: no event is signalled.
        srb->SRB_Status = srb->SRB_HaId < 2 ? aspi::kSsNoDevice : aspi::kSsInvalidHa;
        return srb->SRB_Status;
    }
    // Set before the lock is released: later it could overwrite the final status from the worker.
    srb->SRB_Status = aspi::kSsPending;
    if (library.holdOpcode == srb->CDBByte[0]) {
        library.holdOpcode = -1;
        library.held.push_back(srb);
    } else {
        library.queue.push_back(srb);
        if (!library.workerStarted) {
            library.workerStarted = true;
            CloseHandle(CreateThread(nullptr, 0, Worker, nullptr, 0, nullptr));
        }
        SetEvent(library.wake);
    }
    LeaveCriticalSection(&library.lock);
    return aspi::kSsPending;
}

// Acknowledges the abort without touching the named request, which stays in the queue or the held
// list and may still complete.
[[maybe_unused]] DWORD Abort(Library& library, SrbAbort* abort) {
    EnterCriticalSection(&library.lock);
    library.aborted.push_back(abort->SRB_ToAbort);
    LeaveCriticalSection(&library.lock);
    return abort->SRB_Status = aspi::kSsComp;
}

fwpak::drive::sim::SimDrive* ControlDrive(uint8_t haId, uint8_t target) {
    return TheLibrary().Drive(haId, target);
}

void ControlHoldNext(uint8_t opcode) {
    Library& library = TheLibrary();
    EnterCriticalSection(&library.lock);
    library.holdOpcode = opcode;
    LeaveCriticalSection(&library.lock);
}

void ControlReleaseHeld() {
    Library& library = TheLibrary();
    EnterCriticalSection(&library.lock);
    std::vector<SrbExecScsiCmd*> held;
    held.swap(library.held);
    LeaveCriticalSection(&library.lock);
    for (SrbExecScsiCmd* srb : held) {
        // The request and its data area must still exist now, even if the caller gave up on them
        // long ago.
        std::fill_n(srb->SRB_BufPointer, srb->SRB_BufLen, uint8_t{0xEE});
        srb->SRB_Status = aspi::kSsAborted;
        SetEvent(static_cast<HANDLE>(srb->SRB_PostProc));
    }
}

std::vector<fwpak::test::ReceivedRequest> ControlReceived() {
    Library& library = TheLibrary();
    EnterCriticalSection(&library.lock);
    auto copy = library.received;
    LeaveCriticalSection(&library.lock);
    return copy;
}

std::vector<const void*> ControlAborted() {
    Library& library = TheLibrary();
    EnterCriticalSection(&library.lock);
    auto copy = library.aborted;
    LeaveCriticalSection(&library.lock);
    return copy;
}

}  // namespace

extern "C" {

__declspec(dllexport) DWORD GetASPI32SupportInfo() {
#if FWPAK_TEST_ASPI_KIND == 2
    return 0x0000;  // status 0: not completed
#else
    // With completion status 1 this gives 0x0102: status in the second byte, adapter count in the
    // lowest.
    return (DWORD{aspi::kSsComp} << 8) | 2;  // completed, two adapters
#endif
}

#if FWPAK_TEST_ASPI_KIND != 1
__declspec(dllexport) DWORD SendASPI32Command(void* request) {
    Library& library = TheLibrary();
    auto* header = static_cast<uint8_t*>(request);
    // Both kinds of request block start with a command byte and a status byte, so the type can be
    // told before the cast.
    switch (header[0]) {
        case aspi::kScExecScsiCmd:
            return Execute(library, static_cast<SrbExecScsiCmd*>(request));
        case aspi::kScAbortSrb:
            return Abort(library, static_cast<SrbAbort*>(request));
        default:
            return header[1] = aspi::kSsInvalidCmd;
    }
}
#endif

__declspec(dllexport) const fwpak::test::TestAspiControl* FwpakTestAspiControl() {
    static const fwpak::test::TestAspiControl control{
        ControlDrive, ControlHoldNext, ControlReleaseHeld, ControlReceived, ControlAborted};
    return &control;
}

}  // extern "C"
