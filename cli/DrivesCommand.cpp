// fwpak-cli drives: the optical drives of this machine or of a simulated one, one device line
// each with the device path.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>

#include "cli/CommandErrorJson.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/JsonOutput.h"
#include "cli/MachineDrives.h"
#include "cli/PrintedDriveMessages.h"
#include "common/TerminalText.h"
#include "drive/Cddrives.h"
#include "drive/sim/MachineJson.h"
#include "drive/sim/SimMachine.h"

namespace fwpak::cli {

namespace {

// When the machine has devices and none of them opens: which, and why. Empty otherwise. ASPI's
// scan gives the addresses to probe, not devices found (most of its 40 answer nothing): only a
// pass-through transport's scan says that a device is there.
// Drives that another program holds (a Fwpak program's lock, or on Windows a handle that does
// not share the drive) need no rights: only time.
struct Unopened {
    std::string message;
    bool onlyInUse = true;
};
Unopened UnopenedDevices(drive::Transport& transport) {
    if (!transport.PassThrough()) return {};
    const auto addresses = transport.Scan();
    if (addresses.empty()) return {};
    Unopened unopened;
    std::string reasons;
    for (const auto& address : addresses) {
        const drive::OpenOutcome opened = transport.Open(address, drive::OpenMode::Shared);
        if (opened.handle) return {};
        if (transport.ErrorKindOf(opened.errorCode) != drive::ErrorKind::InUse) {
            unopened.onlyInUse = false;
        }
        if (!reasons.empty()) reasons += "; ";
        reasons += transport.DevicePath(address) + ": " + transport.ErrorText(opened.errorCode);
    }
    unopened.message = std::to_string(addresses.size()) +
                       (addresses.size() == 1 ? " optical drive was" : " optical drives were") +
                       " found but none could be opened (" + reasons + ")";
    if (!unopened.onlyInUse) {
        unopened.message +=
            ": run fwpak-cli as root or with --elevate, or ask for access to the drives";
    }
    return unopened;
}

void PrintDriveList(const CliContext& context, const nlohmann::ordered_json& list) {
    nlohmann::ordered_json document = VersionedJsonDocument();
    document["drives"] = list;
    PrintJson(context.out, document);
}

}  // namespace

int RunDrives(const CliContext& context, const DrivesOptions& options) {
    std::unique_ptr<drive::Transport> simulated;
    std::unique_ptr<MachineDrives> machineDrives;
    drive::Transport* transport = nullptr;
    if (!options.simPath.empty()) {
        auto machine = drive::sim::LoadMachineJson(options.simPath);
        if (!machine.Ok()) {
            ReportError(context, machine.error);
            if (options.json)
                PrintCommandError(context.out, "drives", kExitBadInput, machine.error);
            return kExitBadInput;
        }
        simulated = std::make_unique<drive::sim::SimMachine>(std::move(machine.drives));
        transport = simulated.get();
    } else {
        // Listing needs no rights to write: the helper only when asked for.
        machineDrives = std::make_unique<MachineDrives>(context, options.elevation, false);
        if (!machineDrives->Error().empty()) {
            ReportError(context, machineDrives->Error());
            if (options.json) {
                PrintCommandError(context.out, "drives", kExitFailed, machineDrives->Error());
            }
            return kExitFailed;
        }
        transport = &machineDrives->Transport();
    }

    PrintedDriveMessages messages(context.err);
    const drive::CDDrives drives(*transport, messages);

    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    std::size_t pathWidth = 0;
    for (int i = 0; i < drives.Count(); ++i) {
        pathWidth = std::max(pathWidth, drives.Item(i)->DevicePath().size());
    }
    for (int i = 0; i < drives.Count(); ++i) {
        const drive::CDDrive& device = *drives.Item(i);
        if (options.json) {
            list.push_back({{"line", device.Line()},
                            {"path", device.DevicePath()},
                            {"product_id", device.ProductId()},
                            {"revision", device.Revision()}});
        } else {
            context.out << text::TerminalSafeLine(device.DevicePath())
                        << std::string(pathWidth - device.DevicePath().size() + 2, ' ')
                        << text::TerminalSafeLine(device.Line()) << "\n";
        }
    }
    // Devices that are there but could not be opened are no answer "none found": the user
    // needs the rights first, or the flash that holds them to end (exit 4 either way).
    if (drives.Count() == 0) {
        if (const Unopened refused = UnopenedDevices(*transport); !refused.message.empty()) {
            ReportError(context, refused.message);
            if (options.json) PrintDriveList(context, list);
            return kExitNotAllowed;  // no rights, or every drive in use
        }
    }
    if (options.json) {
        PrintDriveList(context, list);
    } else if (drives.Count() == 0) {
        context.out << "No optical drive found.\n";
    }
    return kExitDone;
}

}  // namespace fwpak::cli
