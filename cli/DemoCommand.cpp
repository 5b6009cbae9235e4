// fwpak-cli demo: the main job on sample data. Writes the sample database and images to a
// scratch directory (or to a directory the user keeps, --keep), builds a flasher from the
// template program with the builder, and flashes a drive of the demonstration machine with it
// through the whole sequence, every phase shown. Done when the drive's flash memory holds the
// image.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include "app/flasherfile/FlasherBuild.h"
#include "app/flasherfile/ModelDatabase.h"
#include "app/flasherfile/ProgramFile.h"
#include "cli/CliPlatform.h"
#include "cli/Commands.h"
#include "cli/DemoDirectory.h"
#include "cli/ExitCode.h"
#include "cli/Files.h"
#include "cli/FlashSession.h"
#include "cli/FlashTerminal.h"
#include "cli/ScratchDirectory.h"
#include "common/TextFormat.h"
#include "drive/RecordingTransport.h"
#include "drive/sim/DemoMachine.h"
#include "drive/sim/SimMachine.h"
#include "package/FlashMethod.h"
#include "package/PackageFile.h"
#include "platform/files/WholeFile.h"
#include "sampledata/SampleData.h"

namespace fwpak::cli {

namespace {

namespace fs = std::filesystem;

// The demonstration flashes the first sample model's drive with its critical-state image.
constexpr int kDemoModel = 0;
// WriteSampleData must put a file of this name in the directory: phase 3 builds from it, and phase
// 5 compares the drive's flash memory with it.
constexpr const char* kDemoImage = "A1B3.BIN";

// Each phase's title reaches a pipe as the phase begins.
void Phase(const CliContext& context, int number, const char* title) {
    context.out << "\n=== " << number << ". " << title << " ===\n" << std::flush;
}

// A request to end the demo: the exit code to stop with (the scratch directory goes as the demo
// returns); nothing to go on. An output nobody reads any more (demo | head) stops nothing: the
// demonstration goes on to its end, as a flash does, and says so at the end.
std::optional<int> StopHere(const CliContext& context, const DemoInterruptions& interruptions) {
    if (!interruptions.Requested()) return std::nullopt;
    ReportError(context, "interrupted: the demonstration stops here");
    return kExitInterruptedBeforeBurn;
}

// The template program installed beside fwpak-cli; fwpak-cli itself (a template build of the
// same code with the same key-word) when there is none.
fs::path TemplateProgram(const CliContext& context) {
    const fs::path self = context.platform.ExecutablePath();
    const fs::path beside = TemplateBeside(self);
    std::error_code error;
    // The error_code overload makes an absent or unreadable neighbour count as false instead of
    // throwing, so the demo falls back to its own executable.
    return fs::is_regular_file(beside, error) ? beside : self;
}

const char* MethodOf(package::FlashMethod method) {
    switch (method) {
        case package::FlashMethod::Critical:
            return "critical-state profile";
        case package::FlashMethod::Profile:
            return "profile";
        case package::FlashMethod::Plain:
            break;
    }
    return "plain download";
}

// Turns the device path a flash reports back into a drive number by comparing it with the path of
// each drive, as the machine itself spells it. DriveCount() means no match, so a caller must check
// the result before it indexes with it.
std::size_t DriveIndexOf(const drive::sim::SimMachine& machine, const std::string& devicePath) {
    for (std::size_t i = 0; i < machine.DriveCount(); ++i) {
        if (machine.DevicePath({drive::sim::SimMachine::LetterOf(i), 0, 0, 0}) == devicePath)
            return i;
    }
    return machine.DriveCount();
}

int Demonstrate(const CliContext& context, const DemoOptions& options) {
    context.out << "Fwpak demonstration: a flasher is built from sample data and flashed into a\n"
                   "simulated drive. No real drive is touched.\n";

    // Declared before `scratch`, so destroyed after it: a termination request stays held until the
    // scratch directory's own destructor has run, on every return below.
    const DemoInterruptions interruptions(context.platform);
    Phase(context, 1, "Sample data");
    const bool keep = !options.keepDirectory.empty();
    // Filled only without --keep; it lives at function level because later phases read files from
    // the directory.
    std::optional<ScratchDirectory> scratch;
    fs::path directory;
    if (keep) {
        directory = options.keepDirectory;
        // Asked before create_directories, so a directory with files in it is refused before
        // anything is written.
        if (const std::string refusal = KeepDirectoryRefusal(directory); !refusal.empty()) {
            ReportError(context, refusal);
            return kExitBadInput;
        }
        std::error_code made;
        fs::create_directories(directory, made);
        // A directory that already exists is no error for create_directories, so the second test
        // confirms that a directory is really there.
        if (made || !fs::is_directory(directory, made)) {
            ReportError(context, directory.string() + ": cannot make the directory");
            return kExitBadInput;
        }
    } else {
        scratch.emplace("fwpak-demo-");
        if (!scratch->Ok()) {
            ReportError(context, "cannot make a scratch directory");
            return kExitFailed;
        }
        directory = scratch->Path();
    }
    std::string error;
    if (!sampledata::WriteSampleData(directory, error)) {
        ReportError(context, error);
        return kExitFailed;
    }
    context.out << "Written to " << directory.string()
                << (keep ? "" : " (a scratch directory, removed at the end; --keep DIR keeps it)")
                << ":\n    " << sampledata::kSampleDatabaseName << "  (the model database)\n";
    for (const auto& image : sampledata::SampleImages()) {
        context.out << "    " << image.fileName << "   (synthetic image for model " << image.model
                    << ", " << MethodOf(image.method) << ")\n";
    }

    // Before the flash, a request is looked at only between phases: a step that has begun runs to
    // its end, and the return then removes the scratch directory.
    if (const auto stop = StopHere(context, interruptions)) return *stop;

    Phase(context, 2, "Model database");
    const app::flasherfile::ModelDatabase database = app::flasherfile::ReadModelDatabase(
        directory / sampledata::kSampleDatabaseName, context.platform);
    // The size test protects the index below: with kDemoModel 0, a database without models stops
    // here.
    if (!database.Ok() || database.models.size() <= static_cast<std::size_t>(kDemoModel)) {
        ReportError(context, database.error);
        return kExitFailed;
    }
    for (std::size_t i = 0; i < database.models.size(); ++i) {
        context.out << "    " << i << "  " << app::flasherfile::DropDownEntry(database.models[i])
                    << "\n";
    }
    const app::flasherfile::ModelEntry& model = database.models[kDemoModel];
    context.out << "Chosen: model " << kDemoModel << " (" << model.model << "), image "
                << kDemoImage << "\n";

    if (const auto stop = StopHere(context, interruptions)) return *stop;

    Phase(context, 3, "Build the flasher");
    const fs::path templatePath = TemplateProgram(context);
    context.out << "Template: " << templatePath.string() << "\n";
    context.out << "Building " << kDemoImage << "  Please wait... \n" << std::flush;
    // The last argument is the output directory, so the flasher lands beside the sample data and
    // is kept or removed with it.
    const app::flasherfile::FlasherBuildRequest request = app::flasherfile::MakeBuildRequest(
        templatePath, context.keyWord, model, directory / kDemoImage, directory);
    const app::flasherfile::FlasherBuildOutcome built =
        app::flasherfile::BuildFlasherFile(request, nullptr);
    if (!built.complete) {
        // The outcome's message belongs to the demonstration's own text on the output; the reason,
        // when there is one, goes to the error stream.
        context.out << built.message << "\n" << std::flush;
        if (!built.reason.empty()) ReportError(context, built.reason);
        return kExitFailed;
    }
    context.out << "Build " << app::flasherfile::FlasherOutputName(kDemoImage) << " complete!\n";

    // The flasher is read back from disk, so the package flashed below is the one in the written
    // file. The image is read separately, as the reference phase 5 compares the drive with.
    const auto read = app::flasherfile::ReadProgramFile(
        built.outputPath, context.keyWord, app::flasherfile::RegionExtent::ImageArea, false);
    const auto imageBytes =
        platform::files::ReadWholeFile(request.imagePath, platform::files::kImageFileLimit);
    if (!read.Ok() || !imageBytes.Ok()) {
        // When both reads failed, the flasher's error is the one reported.
        ReportError(context, read.Ok() ? imageBytes.error : read.error);
        return kExitFailed;
    }
    // Refers into `read`, which has to outlive the flash session that is given its package.
    const package::PackageFile& flasher = *read.file;
    if (!flasher.PackageComplete()) {
        ReportError(context, built.outputPath.string() + ": no complete package in it");
        return kExitFailed;
    }

    // The last StopHere: from here on the session's exit code and the check of the drive decide
    // how the run ends.
    if (const auto stop = StopHere(context, interruptions)) return *stop;

    Phase(context, 4, "Flash a simulated drive");
    // The same object is flashed in phase 4 and inspected in phase 5; the simulated drives exist
    // only in it.
    drive::sim::SimMachine machine(drive::sim::DemoMachineDrives());
    context.out << "The simulated machine:\n";
    for (std::size_t i = 0; i < machine.DriveCount(); ++i) {
        const auto& config = machine.Drive(i).Config();
        context.out << "    " << drive::sim::SimMachine::LetterOf(i) << ": "
                    << text::LeftAligned(config.vendor, 8) << text::LeftAligned(config.product, 16)
                    << config.revision << "\n";
    }
    context.out << "Every question is answered Yes here, except the restart question.\n";
    CliPlatform platform(context.platform, true);
    // The session gets the recorder in place of the machine, and the terminal is connected to the
    // same recorder, so both must be given this one object.
    drive::RecordingTransport recorder(machine);
    ui::terminal::TerminalBackend backend(
        context.out, context.in,
        FlashTerminalOptions(context, true, platform::StandardStream::Output));
    const auto noteFailure = ConnectFlashTerminal(context, backend, recorder);
    const FlashSessionResult flashed =
        RunFlashSession({flasher.Package(), recorder, platform, app::FirstEdition(), backend,
                         context.out, noteFailure});

    Phase(context, 5, "Check the drive");
    // The session names the drive it flashed only by its path; the index is needed to reach that
    // drive's memory and revision.
    const std::size_t index = DriveIndexOf(machine, flashed.devicePath);
    if (flashed.exitCode != kExitDone || index >= machine.DriveCount()) {
        context.out << "The flash did not complete.\n";
        // A session that reports success for a path no drive matches must not pass as done, so it
        // becomes kExitFailed; a failing session keeps its own code.
        return flashed.exitCode == kExitDone ? kExitFailed : flashed.exitCode;
    }
    const drive::sim::SimDrive& drive = machine.Drive(index);
    const auto& image = imageBytes.bytes;
    // Success is judged by the drive's memory, from offset 0 against the image file's bytes, not
    // by the session's exit code alone.
    const bool holdsImage = drive.FlashMemory().Holds(0, image);
    if (!holdsImage) {
        context.out << "Drive " << drive::sim::SimMachine::LetterOf(index)
                    << ": its flash memory does not hold " << kDemoImage << ".\n";
        return kExitFailed;
    }
    context.out << "Drive " << drive::sim::SimMachine::LetterOf(index)
                << ": its flash memory holds " << kDemoImage << " byte for byte (" << image.size()
                << " bytes); it now reports firmware " << drive.CurrentRevision() << ".\n";
    if (keep) {
        context.out << "\nKept in " << directory.string() << ": the sample data and the flasher "
                    << built.outputPath.filename().string() << ".\n";
    } else {
        // Printed while the directory still exists; the removal comes when `scratch` is destroyed
        // on return.
        context.out << "\nThe scratch directory " << directory.string() << " is removed now.\n";
    }
    return kExitDone;
}

}  // namespace

// Demonstrate has returned before its output is checked, so the scratch directory is already gone
// by then.
int RunDemo(const CliContext& context, const DemoOptions& options) {
    // A closed output changes nothing about what the demonstration did: its code stays.
    return ExitCodeAfterOutput(context, Demonstrate(context, options), true);
}

}  // namespace fwpak::cli
