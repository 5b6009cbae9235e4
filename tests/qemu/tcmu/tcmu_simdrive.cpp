// fwpak_tcmu_simdrive: one simulated drive (SimDrive) behind one TCMU device of the kernel's
// SCSI target. With the loopback fabric (tcm_loop) the kernel shows the device as /dev/srN and
// /dev/sgN, so the shipped fwpak-cli flashes a SimDrive through sr, sg, the SCSI midlayer and
// SG_IO. The drive is described as `fwpak-cli --sim` reads it (MACHINE.json, one of its drives).
//
// What the ring does not carry, this handler supplies:
//   - the data direction: a table per opcode of the drive's own (DirectionOf below);
//   - CDB bytes past the opcode group's length (the target core keeps 10 bytes of 3B, 3C and
//     DF): zero, as the flash protocol sends them;
//   - the command's time-out (the kernel keeps it): 0 in the log.
// A drive fault of MACHINE.json that --sim answers as "not delivered" becomes what a real drive
// or a real bus does instead:
//   "transport": "fail"     the handler ends at that command without answering (the device's
//                           backstore is gone: the kernel fails the command once the device's
//                           cmd_time_out runs out, and every command after it);
//   "transport": "timeout"  the handler holds that command --hold seconds before answering it
//                           (longer than the device's cmd_time_out: the kernel aborts it).
// A "signal" fault is refused: it would signal the handler, not the flashing program.
//
// Usage: fwpak_tcmu_simdrive --machine MACHINE.json --drive INDEX --device NAME --state PREFIX
//                            [--hold SECONDS] [--ready FILE]
// PREFIX.flash (the 512 KB flash memory) and PREFIX.log (every command it answered, then a
// summary line) are written on SIGUSR1, and when the handler ends (SIGTERM, a failure fault).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "drive/sim/MachineJson.h"
#include "drive/sim/SimDrive.h"
#include "tcmu_ring.h"

namespace {

using fwpak::drive::CommandOutcome;
using fwpak::drive::DataDirection;
using fwpak::drive::ScsiCommand;
using fwpak::drive::sim::Fault;
using fwpak::drive::sim::SimDrive;
using fwpak::drive::sim::SimDriveConfig;

volatile sig_atomic_t stateWanted = 0;
volatile sig_atomic_t endWanted = 0;

void OnStateSignal(int) {
    stateWanted = 1;
}
void OnEndSignal(int) {
    endWanted = 1;
}

// Which way the data of each opcode goes, as the drive knows it; anything not named here with
// data brings data in (INQUIRY, MODE SENSE, GET CONFIGURATION, READ BUFFER, READ FLASH ID...).
DataDirection DirectionOf(const uint8_t* cdb) {
    switch (cdb[0]) {
        case 0x3B:  // WRITE BUFFER: the burn (control 80 or A0) answers 16 bytes
            return (cdb[9] == 0x80 || cdb[9] == 0xA0) ? DataDirection::In : DataDirection::Out;
        case 0x0A:  // WRITE(6)
        case 0x15:  // MODE SELECT(6)
        case 0x2A:  // WRITE(10)
        case 0x55:  // MODE SELECT(10)
        case 0xAA:  // WRITE(12)
        case 0xB6:  // SET STREAMING
            return DataDirection::Out;
        default:
            return DataDirection::In;
    }
}

// The commands of the flash protocol (never sent by the kernel itself): "nothing was sent"
// means none of these reached the drive.
bool FlashProtocol(uint8_t opcode) {
    return opcode == 0x3B || opcode == 0x3C || opcode == 0xDF || opcode == 0x4E;
}

struct Handler {
    SimDrive drive;
    std::string state;
    unsigned holdSeconds = 40;
    std::vector<std::string> log;
    unsigned flashCommands = 0;
    std::vector<unsigned> seen = std::vector<unsigned>(256, 0);

    explicit Handler(SimDriveConfig config) : drive(std::move(config)) {}

    const Fault* TransportFault(uint8_t opcode) const {
        for (const Fault& fault : drive.Config().faults) {
            if (fault.opcode == opcode && fault.occurrence == seen[opcode] &&
                (fault.kind == Fault::Kind::TransportFailure || fault.kind == Fault::Kind::Timeout))
                return &fault;
        }
        return nullptr;
    }

    void Record(const ScsiCommand& command, const CommandOutcome& outcome, const char* note) {
        char line[160];
        int n = 0;
        for (uint8_t byte : command.cdb)
            n += std::snprintf(line + n, sizeof line - n, "%02X ", byte);
        std::snprintf(line + n, sizeof line - n, "| %s %zu | %02X %02X %02X | %s",
                      command.direction == DataDirection::In ? "in" : "out", command.data.size(),
                      outcome.senseKeyByte, outcome.asc, outcome.ascq, note);
        log.emplace_back(line);
    }

    void WriteState() const {
        const auto bytes = drive.FlashMemory().Bytes(0, SimDrive::kFlashSize);
        std::ofstream flash(state + ".flash", std::ios::binary | std::ios::trunc);
        flash.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        std::ofstream out(state + ".log", std::ios::trunc);
        for (const std::string& line : log) out << line << '\n';
        out << "summary burned=" << (drive.Burned() ? 1 : 0)
            << " revision=" << drive.CurrentRevision() << " flash-commands=" << flashCommands
            << " commands=" << log.size() << '\n';
    }

    // Answers one command; false when the handler must end here without answering.
    bool Serve(tcmu_ring& ring, const tcmu_request& request) {
        ScsiCommand command;
        std::copy_n(request.cdb, command.cdb.size(), command.cdb.begin());
        command.direction = DirectionOf(request.cdb);
        command.timeoutSeconds = 0;
        std::vector<uint8_t> data(request.data_length);
        if (command.direction == DataDirection::Out)
            tcmu_ring_read_data(&ring, data.data(), data.size());
        command.data = data;
        const uint8_t opcode = command.cdb[0];
        ++seen[opcode];
        if (FlashProtocol(opcode)) ++flashCommands;

        const Fault* fault = TransportFault(opcode);
        CommandOutcome outcome = drive.Execute(command);
        if (fault != nullptr && fault->kind == Fault::Kind::TransportFailure) {
            Record(command, outcome, "handler ended unanswered");
            return false;
        }
        if (fault != nullptr) {
            Record(command, outcome, "held");
            WriteState();
            sleep(holdSeconds);  // the drive does not answer in time: the kernel's clock runs
            outcome = fwpak::drive::sim::CheckCondition(0x04, 0x44, 0x00);
        }
        const bool good = outcome.status == fwpak::drive::kStatusGood;
        const bool in = command.direction == DataDirection::In && good;
        tcmu_ring_complete(&ring, outcome.status, outcome.senseKeyByte, outcome.asc, outcome.ascq,
                           in ? data.data() : nullptr, in ? data.size() : 0);
        if (fault == nullptr) Record(command, outcome, good ? "ok" : "sense");
        return true;
    }
};

int Fail(const std::string& what) {
    std::fprintf(stderr, "fwpak_tcmu_simdrive: %s\n", what.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string machine, device, state, ready;
    std::size_t index = 0;
    unsigned holdSeconds = 40;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--machine")
            machine = value;
        else if (name == "--drive")
            index = std::strtoul(value.c_str(), nullptr, 10);
        else if (name == "--device")
            device = value;
        else if (name == "--state")
            state = value;
        else if (name == "--hold")
            holdSeconds = std::strtoul(value.c_str(), nullptr, 10);
        else if (name == "--ready")
            ready = value;
        else
            return Fail("unknown argument " + name);
    }
    if (machine.empty() || device.empty() || state.empty())
        return Fail(
            "usage: --machine FILE --drive N --device NAME --state PREFIX [--hold S] [--ready "
            "FILE]");
    const fwpak::drive::sim::MachineDescription description =
        fwpak::drive::sim::LoadMachineJson(machine);
    if (!description.Ok()) return Fail(description.error);
    if (index >= description.drives.size())
        return Fail(machine + ": no drive " + std::to_string(index));
    for (const Fault& fault : description.drives[index].faults) {
        if (fault.kind == Fault::Kind::Signal)
            return Fail("a signal fault would signal the handler");
    }

    Handler handler(description.drives[index]);
    handler.state = state;
    handler.holdSeconds = holdSeconds;
    struct sigaction action {};
    action.sa_handler = OnStateSignal;  // no SA_RESTART: the wait returns EINTR
    sigaction(SIGUSR1, &action, nullptr);
    action.sa_handler = OnEndSignal;
    sigaction(SIGTERM, &action, nullptr);

    tcmu_ring ring;
    if (tcmu_ring_open(&ring, device.c_str()) != 0) return 1;
    if (!ready.empty()) close(open(ready.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    for (;;) {
        tcmu_request request;
        bool answered = false;
        while (tcmu_ring_next(&ring, &request)) {
            if (!handler.Serve(ring, request)) {
                handler.WriteState();
                _exit(3);  // the backstore is gone, its ring with the command unanswered
            }
            answered = true;
        }
        if (answered) tcmu_ring_notify(&ring);
        if (stateWanted) {
            stateWanted = 0;
            handler.WriteState();
        }
        if (endWanted) {
            handler.WriteState();
            return 0;
        }
        if (tcmu_ring_wait(&ring) != 0 && errno != EINTR) {
            std::perror("fwpak_tcmu_simdrive: wait");
            return 1;
        }
    }
}
