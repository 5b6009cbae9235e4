// fwpak-cli flash FLASHER (--device PATH | --sim MACHINE.json): the flasher's start-up and
// flash sequence, exactly as the window runs them, on that one drive (or the first eligible
// drive of the simulated machine).
#include <fstream>

#include <ostream>
#include "app/flasherfile/ProgramFile.h"

#include "cli/CliPlatform.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/Files.h"
#include "cli/FlashSession.h"
#include "cli/FlashTerminal.h"
#include "cli/MachineDrives.h"
#include "cli/MachineJson.h"
#include "cli/RecordingTransport.h"
#include "cli/SingleDeviceTransport.h"
#include "cli/Trace.h"
#include "drive/sim/SimMachine.h"
#include "package/PackageFile.h"
#include "package/PackageLayout.h"

namespace fwpak::cli {

namespace {

// The flasher's package, or the reason why the file cannot be flashed.
std::string RefusalOf(const package::PackageFile& file, const std::string& path) {
    switch (file.Kind()) {
        case package::FileKind::Image:
            return path +
                   ": not a flasher (no package region of this build in it); build one "
                   "with fwpak-cli build";
        case package::FileKind::Template:
            return path +
                   ": a template holds no package; build a flasher from it with "
                   "fwpak-cli build";
        case package::FileKind::Flasher:
            break;
    }
    if (!file.PackageComplete()) return path + ": the file ends inside the package";
    if (file.Package().ImageSize() > package::kImageAreaSize) {
        return path + ": the package's image is longer than the image area (" +
               std::to_string(package::kImageAreaSize) + " bytes)";
    }
    return {};
}

}  // namespace

int RunFlash(const CliContext& context, const FlashOptions& options) {
    if (!options.yes && !context.stdinIsTerminal) {
        ReportError(context,
                    "flash asks its questions on the terminal; with no terminal, answer them "
                    "beforehand with --yes");
        return kExitBadInput;
    }

    // Only the package region is read: the flasher's start-up reads nothing else.
    const auto read = app::flasherfile::ReadProgramFile(
        options.flasher, context.keyWord, app::flasherfile::RegionExtent::ImageArea, false);
    if (!read.Ok()) {
        ReportError(context, read.error);
        return kExitBadInput;
    }
    const package::PackageFile& flasher = *read.file;
    if (const std::string refusal = RefusalOf(flasher, options.flasher); !refusal.empty()) {
        ReportError(context, refusal);
        return kExitBadInput;
    }

    std::unique_ptr<drive::Transport> machine;
    std::unique_ptr<MachineDrives> machineDrives;
    std::unique_ptr<drive::Transport> oneDevice;
    drive::Transport* transport = nullptr;
    if (!options.simPath.empty()) {
        auto description = LoadMachineJson(options.simPath);
        if (!description.Ok()) {
            ReportError(context, description.error);
            return kExitBadInput;
        }
        machine = std::make_unique<drive::sim::SimMachine>(std::move(description.drives));
        transport = machine.get();
    } else {
        // Flashing needs the rights: on a terminal (where pkexec can ask) the helper is started
        // unasked when the process lacks them.
        machineDrives =
            std::make_unique<MachineDrives>(context, options.elevation, context.stdinIsTerminal);
        if (!machineDrives->Error().empty()) {
            ReportError(context, machineDrives->Error());
            return kExitFailed;
        }
        oneDevice =
            std::make_unique<SingleDeviceTransport>(machineDrives->Transport(), options.device);
        transport = oneDevice.get();
    }

    // The trace file is opened first, so a trace that cannot be written stops nothing midway.
    std::ofstream trace;
    if (!options.tracePath.empty()) {
        trace.open(options.tracePath, std::ios::trunc);
        if (!trace) {
            ReportError(context, options.tracePath + ": cannot write the trace");
            return kExitBadInput;
        }
    }

    RecordingTransport recorder(*transport);
    CliPlatform platform(context.platform, transport->Simulated());
    ui::terminal::TerminalBackend backend(context.out, context.in,
                                          FlashTerminalOptions(context, options.yes));
    ConnectFlashTerminal(context, backend, recorder);
    const FlashSessionResult result = RunFlashSession(
        {flasher.Package(), recorder, platform,
         options.edition == 2 ? app::SecondEdition() : app::FirstEdition(), backend, context.out});

    if (trace.is_open()) {
        if (!result.devicePath.empty()) WriteTrace(trace, recorder.Log(result.devicePath));
        trace.close();
        if (!trace) ReportError(context, options.tracePath + ": the trace was not written whole");
    }
    return result.exitCode;
}

}  // namespace fwpak::cli
