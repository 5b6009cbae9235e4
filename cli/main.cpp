// fwpak-cli: the command line of the flash utility. Arguments are read here; each command
// lives in its own file.
#include <CLI/CLI.hpp>

#include <iostream>

#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "drive/NativeTransport.h"
#include "package/EmbeddedRegion.h"
#include "package/PackageLayout.h"
#include "platform/NativePlatform.h"
#include "programs/DriveHelperLaunch.h"

namespace {

// --elevate and --helper: the privileged drive helper, never with the simulated machine.
void AddElevationOptions(CLI::App* command, fwpak::cli::ElevationOptions& elevation,
                         CLI::Option* sim) {
    auto* elevate = command->add_flag(
        "--elevate", elevation.elevate,
        "Reach the drives through the drive helper, started with pkexec (asks to authenticate)");
    auto* helper =
        command
            ->add_option("--helper", elevation.helperPath,
                         "Reach the drives through this drive helper, started directly (it must "
                         "have the rights already)")
            ->type_name("PROGRAM");
    elevate->excludes(sim)->excludes(helper);
    helper->excludes(sim);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace fwpak::cli;

    CLI::App app{
        "fwpak-cli: lists optical drives, inspects flashers and images, reads model databases, "
        "builds flashers and flashes drives"};
    app.require_subcommand(1);
    app.set_version_flag("-V,--version", "fwpak-cli " FWPAK_VERSION);

    DrivesOptions drives;
    auto* drivesCommand = app.add_subcommand("drives", "List the optical drives found");
    auto* drivesSim =
        drivesCommand->add_option("--sim", drives.simPath, "Use the simulated machine of this file")
            ->type_name("MACHINE.json");
    drivesCommand->add_flag("--json", drives.json, "Print JSON");
    AddElevationOptions(drivesCommand, drives.elevation, drivesSim);

    InfoOptions info;
    auto* infoCommand =
        app.add_subcommand("info", "Tell what a template, a flasher or a firmware image holds");
    infoCommand->add_option("FILE", info.file, "Template, flasher or raw image")->required();
    infoCommand->add_flag("--json", info.json, "Print JSON");

    ModelsOptions models;
    auto* modelsCommand =
        app.add_subcommand("models", "List the models of a model database as the builder reads it");
    modelsCommand->add_option("DB.INI", models.database, "Model database")->required();
    modelsCommand->add_flag("--json", models.json, "Print JSON");

    BuildOptions build;
    auto* buildCommand = app.add_subcommand("build", "Build a flasher from a template");
    buildCommand->add_option("--db", build.database, "Model database")
        ->type_name("DB.INI")
        ->required();
    buildCommand->add_option("--model", build.model, "Index of the model (see models)")
        ->type_name("N")
        ->required();
    buildCommand->add_option("--image", build.image, "Firmware image file")
        ->type_name("FILE")
        ->required();
    buildCommand
        ->add_option("--template", build.templatePath,
                     "Template program (default: Fwpak beside fwpak-cli)")
        ->type_name("EXE");
    buildCommand->add_option("--out-dir", build.outDir, "Where the flasher goes (default: .)")
        ->type_name("DIR");
    buildCommand->add_flag("--json", build.json,
                           "Print the result as one JSON object (texts go to the error stream)");

    FlashOptions flash;
    auto* flashCommand = app.add_subcommand("flash", "Flash a drive with a flasher's package");
    flashCommand->add_option("FLASHER", flash.flasher, "Flasher built by build")->required();
    auto* target = flashCommand->add_option_group("target", "The drive to flash (one of)");
    target->add_option("--device", flash.device, "The drive's device path")->type_name("PATH");
    auto* flashSim =
        target->add_option("--sim", flash.simPath, "The simulated machine of this file")
            ->type_name("MACHINE.json");
    target->require_option(1);
    AddElevationOptions(flashCommand, flash.elevation, flashSim);
    flashCommand->add_flag("--yes", flash.yes,
                           "Answer the questions Yes (never the restart; a package older than the "
                           "drive's firmware, or the same, needs --allow-older or "
                           "--allow-reinstall too)");
    flashCommand->add_flag("--allow-older", flash.allowOlder,
                           "With --yes: also flash a package older than the drive's firmware");
    flashCommand->add_flag("--allow-reinstall", flash.allowReinstall,
                           "With --yes: also flash the firmware the drive has already");
    flashCommand
        ->add_option("--edition", flash.edition,
                     "Confirm the flasher's edition (1 or 2); a flasher follows its own edition")
        ->check(CLI::IsMember({1, 2}));
    flashCommand
        ->add_option("--trace", flash.tracePath,
                     "Write the flashed drive's commands to FILE as they are sent")
        ->type_name("FILE");
    flashCommand->add_flag(
        "--json", flash.json,
        "Print the result as one JSON object (questions and progress go to the error stream)");

    DemoOptions demo;
    auto* demoCommand = app.add_subcommand(
        "demo", "Build a flasher from sample data and flash a simulated drive with it");
    demoCommand
        ->add_option("--keep", demo.keepDirectory,
                     "Write the sample data and the flasher here and keep them (default: a "
                     "scratch directory, removed at the end)")
        ->type_name("DIR");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? kExitDone : kExitBadInput;
    }

    using fwpak::platform::StandardStream;
    const auto platform = fwpak::platform::MakeNativePlatform();
    const CliContext context{std::cout,
                             std::cerr,
                             std::cin,
                             platform->IsTerminal(StandardStream::Input),
                             platform->IsTerminal(StandardStream::Output),
                             platform->IsTerminal(StandardStream::Error),
                             *platform,
                             fwpak::package::EmbeddedRegion().first(fwpak::package::kKeyWordSize),
                             [] { return fwpak::drive::MakeNativeTransport(); },
                             [] { return fwpak::programs::DriveHelperInstalled(); },
                             [](const fwpak::drive::Transport& local, const std::string& helper) {
                                 return fwpak::programs::StartDriveHelper(local, helper);
                             }};

    if (*drivesCommand) return RunDrives(context, drives);
    if (*infoCommand) return RunInfo(context, info);
    if (*modelsCommand) return RunModels(context, models);
    if (*buildCommand) return RunBuild(context, build);
    if (*flashCommand) return RunFlash(context, flash);
    if (*demoCommand) return RunDemo(context, demo);
    return kExitBadInput;
}
