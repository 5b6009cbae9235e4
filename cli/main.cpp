// fwpak-cli: the command line of the flash utility. Arguments are read here; each command
// lives in its own file.
#include <CLI/CLI.hpp>

#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/BrokenPipe.h"
#include "cli/CommandErrorJson.h"
#include "cli/CommandNames.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/FlashConsentOptions.h"
#include "cli/HelpTexts.h"
#include "cli/SignCommand.h"
#include "drive/NativeTransport.h"
#include "drive/helper/HelperLaunch.h"
#include "package/EmbeddedRegion.h"
#include "package/PackageLayout.h"
#include "platform/NativePlatform.h"

namespace {

#ifdef _WIN32
// The drive helper is started through pkexec, which Windows does not have.
constexpr bool kOffersDriveHelper = false;
constexpr fwpak::cli::ExampleSystem kExampleSystem = fwpak::cli::ExampleSystem::Windows;
#else
constexpr bool kOffersDriveHelper = true;
constexpr fwpak::cli::ExampleSystem kExampleSystem = fwpak::cli::ExampleSystem::Posix;
#endif

// --elevate and --helper: the privileged drive helper, never with the simulated machine.
void AddElevationOptions(CLI::App* command, fwpak::cli::ElevationOptions& elevation,
                         CLI::Option* sim) {
    // Where the helper is not offered the two options are never defined, so the parser refuses
    // them as unknown and elevation keeps its initial values.
    if (!kOffersDriveHelper) return;
    auto* elevate = command->add_flag(
        "--elevate", elevation.elevate,
        "Reach the drives through the drive helper, started with pkexec (asks to authenticate)");
    auto* helper =
        command
            ->add_option("--helper", elevation.helperPath,
                         "Reach the drives through this drive helper, started directly (it must "
                         "have the rights already)")
            ->type_name("PROGRAM");
    // The options that may not be combined are passed as pointers, so sim and helper must be
    // defined before this point. Any two of --elevate, --helper and --sim together are a parse
    // error.
    elevate->excludes(sim)->excludes(helper);
    helper->excludes(sim);
}

// Whether --json is among the arguments (they were refused, so the parser cannot say).
bool AskedForJson(std::span<char* const> arguments) {
    // A plain comparison with each argument, wherever it stands, because after a failed parse the
    // options' own json fields cannot be relied on.
    for (const char* argument : arguments) {
        if (argument != nullptr && std::string_view(argument) == "--json") return true;
    }
    return false;
}

// --trust CERT.pem, repeatable: certificates trusted besides the machine's own.
void AddTrustOption(CLI::App* command, std::vector<std::string>& trust) {
    // A vector option in CLI11 takes as many values as follow it. With expected(1) each --trust
    // takes one, so in "info --trust A.pem X.EXE" the flasher is still read as FILE; TakeAll then
    // collects the values of repeated flags.
    command->add_option("--trust", trust, "Also trust signatures by this certificate (repeatable)")
        ->type_name("CERT.pem")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace fwpak::cli;
    // Called before anything is printed, as the unknown-command message below may already be the
    // first write.
    LetWritesToAGoneReaderFail();

    CLI::App app{
        "fwpak-cli: lists optical drives, inspects flashers and images, reads model databases, "
        "builds flashers and flashes drives"};
    // Exactly one command: none or two make parse throw, which the dispatch at the end of main
    // relies on.
    app.require_subcommand(1);
    // "/x" is a path, never an option, on every system (CLI11 takes it as one on Windows).
    app.allow_windows_style_options(false);
    // The version text is joined from two literals at compile time, so FWPAK_VERSION must be
    // defined as a string literal. The flag ends parsing with an exception, like --help, and is
    // handled in the catch block below.
    app.set_version_flag("-V,--version", "fwpak-cli " FWPAK_VERSION);
    // The global flags are taken after the command too: "fwpak-cli flash X.EXE ... -q".
    app.fallthrough();
    // Used by app.exit for errors in the arguments, so they get the same wording as the unknown
    // command, which is printed through ParserMessage directly.
    app.failure_message(
        [](const CLI::App*, const CLI::Error& error) { return ParserMessage(error.what()); });
    bool quiet = false;
    bool verbose = false;
    auto* quietFlag = app.add_flag("-q,--quiet", quiet, "Draw no progress bar");
    app.add_flag("-v,--verbose", verbose, "Also show each command sent to a drive, as it ends")
        ->excludes(quietFlag);

    // Defining a command's options costs more than most runs of a command (every option's
    // names and checks are taken apart): a run whose first argument names a command defines
    // only that command; any other run (--help, --version, a mistake) defines them all, so that
    // help and messages name every command.
    static constexpr const char* kCommands[] = {"drives", "info", "models", "build",
                                                "flash",  "demo", "sign"};
    // Only the very first argument narrows the choice: "flash X.EXE -q" defines flash alone, while
    // "-q flash X.EXE" starts with no command name and defines them all.
    const std::string first = argc > 1 ? argv[1] : "";
    const auto wanted = [&first](const char* name) {
        // If first is in the list, the answer is true for that one name; if it is not, the loop
        // falls through and every name is wanted. A command missing from kCommands would therefore
        // be defined only in runs that define them all.
        for (const char* command : kCommands) {
            if (first == command) return first == name;
        }
        return true;
    };
    const std::span<char* const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
    // Checked before any command is defined, against the full list of names: by the time the
    // parser runs, app may hold a single command and could not tell an unknown name from one that
    // was left out.
    if (const std::string unknown = UnknownCommand(NamedCommand(arguments), kCommands);
        !unknown.empty()) {
        std::cerr << ParserMessage(unknown);
        return kExitBadInput;
    }
    // A pointer stays null when its command is not defined in this run, so each use after the
    // blocks below has to allow for null.
    CLI::App* drivesCommand = nullptr;
    CLI::App* infoCommand = nullptr;
    CLI::App* modelsCommand = nullptr;
    CLI::App* buildCommand = nullptr;
    CLI::App* flashCommand = nullptr;
    CLI::App* demoCommand = nullptr;
    CLI::App* signCommand = nullptr;

    // CLI11 keeps references to the fields it fills and writes them during app.parse, long after
    // the if block has ended. This is why each options object stands outside its block, at the
    // level of main.
    DrivesOptions drives;
    if (wanted("drives")) {
        drivesCommand = app.add_subcommand("drives", "List the optical drives found");
        auto* drivesSim =
            drivesCommand
                ->add_option("--sim", drives.simPath, "Use the simulated machine of this file")
                ->type_name("MACHINE.json");
        drivesCommand->add_flag("--json", drives.json, "Print JSON");
        // Comes after --sim is defined, since the elevation options need its pointer to exclude
        // it.
        AddElevationOptions(drivesCommand, drives.elevation, drivesSim);
    }

    InfoOptions info;
    if (wanted("info")) {
        infoCommand =
            app.add_subcommand("info", "Tell what a template, a flasher or a firmware image holds");
        infoCommand->add_option("FILE", info.file, "Template, flasher or raw image")->required();
        infoCommand->add_flag("--json", info.json, "Print JSON");
        AddTrustOption(infoCommand, info.trust);
    }

    ModelsOptions models;
    if (wanted("models")) {
        modelsCommand = app.add_subcommand(
            "models", "List the models of a model database as the builder reads it");
        modelsCommand->add_option("DB.INI", models.database, "Model database")->required();
        modelsCommand->add_flag("--json", models.json, "Print JSON");
    }

    BuildOptions build;
    if (wanted("build")) {
        buildCommand = app.add_subcommand("build", "Build a flasher from a template");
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
        buildCommand->add_flag("--any-size", build.anySize,
                               "Build from an image of any size (a firmware image fills the image "
                               "area: 524288 bytes)");
        // Key and certificate are optional here but go together: each needs the other, so one
        // alone is a parse error. The links are set after both are defined, because needs takes an
        // existing option.
        auto* buildKey = buildCommand
                             ->add_option("--key", build.signKey,
                                          "Sign the flasher with this private key (see sign)")
                             ->type_name("KEY.pem");
        auto* buildCert =
            buildCommand->add_option("--cert", build.signCert, "The key's certificate")
                ->type_name("CERT.pem");
        // Needs only the key; the key in turn needs the certificate, so --chain alone or with just
        // one of the two is refused.
        buildCommand
            ->add_option("--chain", build.signChain,
                         "Intermediate certificates the signature carries")
            ->type_name("CHAIN.pem")
            ->needs(buildKey);
        buildKey->needs(buildCert);
        buildCert->needs(buildKey);
        buildCommand->add_flag(
            "--json", build.json,
            "Print the result as one JSON object (texts go to the error stream)");
    }

    FlashOptions flash;
    if (wanted("flash")) {
        flashCommand = app.add_subcommand("flash", "Flash a drive with a flasher's package");
        flashCommand->add_option("FLASHER", flash.flasher, "Flasher built by build")->required();
        // The group exists for the count set on it below: require_option(1) applies to the options
        // inside the group, so giving both --device and --sim, or neither, is a parse error,
        // whatever other flash options are given.
        auto* target = flashCommand->add_option_group("target", "The drive to flash (one of)");
        target->add_option("--device", flash.device, "The drive's device path")->type_name("PATH");
        auto* flashSim =
            target->add_option("--sim", flash.simPath, "The simulated machine of this file")
                ->type_name("MACHINE.json");
        target->require_option(1);
        // --sim belongs to the group but can still be excluded from here. As the group demands one
        // target, --elevate or --helper can be used only together with --device.
        AddElevationOptions(flashCommand, flash.elevation, flashSim);
        flashCommand->add_flag(
            "-y,--yes", flash.yes,
            "Answer the questions Yes (never the restart; a package older than the "
            "drive's firmware, or the same, needs --allow-older or "
            "--allow-reinstall too)");
        flashCommand->add_flag("--allow-older", flash.allowOlder,
                               "With --yes: also flash a package older than the drive's firmware");
        flashCommand->add_flag("--allow-reinstall", flash.allowReinstall,
                               "With --yes: also flash the firmware the drive has already");
        AddConsentFlags(flashCommand, flash.consent);
        // The check runs during parsing, so a given edition is 1 or 2 by the time RunFlash sees
        // it; without the option the field keeps its initial value.
        flashCommand
            ->add_option(
                "--edition", flash.edition,
                "Confirm the flasher's edition (1 or 2); a flasher follows its own edition")
            ->check(CLI::IsMember({1, 2}));
        flashCommand
            ->add_option("--trace", flash.tracePath,
                         "Write the flashed drive's commands to FILE as they are sent")
            ->type_name("FILE");
        flashCommand->add_flag(
            "--json", flash.json,
            "Print the result as one JSON object (questions and progress go to the error stream)");
        flashCommand->add_flag(
            "--dry-run", flash.dryRun,
            "Decide as a flash does (questions answered as --yes answers them), and stop before "
            "the first command that would change the drive");
        AddTrustOption(flashCommand, flash.trust);
        flashCommand->add_flag("--require-signature", flash.requireSignature,
                               "Flash only a flasher signed by a trusted certificate");
    }

    DemoOptions demo;
    if (wanted("demo")) {
        demoCommand = app.add_subcommand(
            "demo", "Build a flasher from sample data and flash a simulated drive with it");
        demoCommand
            ->add_option("--keep", demo.keepDirectory,
                         "Write the sample data and the flasher here and keep them (default: a "
                         "scratch directory, removed at the end)")
            ->type_name("DIR");
    }

    // The same SigningFlags fields that SignFile takes. Unlike in build, key and certificate are
    // required outright here, so no links between them are needed.
    SignOptions sign;
    if (wanted("sign")) {
        signCommand = app.add_subcommand(
            "sign", "Sign a flasher or template: inside a Windows program, beside any other");
        signCommand->add_option("FLASHER", sign.file, "Flasher or template program")->required();
        signCommand->add_option("--key", sign.signing.key, "Private key")
            ->type_name("KEY.pem")
            ->required();
        signCommand->add_option("--cert", sign.signing.cert, "The key's certificate")
            ->type_name("CERT.pem")
            ->required();
        signCommand
            ->add_option("--chain", sign.signing.chain,
                         "Intermediate certificates the signature carries")
            ->type_name("CHAIN.pem");
        signCommand->add_flag("--json", sign.json,
                              "Print the result as one JSON object (texts go to the error stream)");
    }

    // One example on each command's --help; all of them and the exit codes on the program's.
    std::vector<std::string_view> commandNames;
    // With an empty filter CLI11 returns every command defined so far; without an argument it
    // would return only the parsed ones, and nothing has been parsed yet. The loop must therefore
    // follow all the blocks above.
    for (auto* command : app.get_subcommands({})) {
        // A view into the name the command object owns, valid as long as app keeps its commands.
        commandNames.push_back(command->get_name());
        command->allow_windows_style_options(false);
        command->footer("Example:\n  " +
                        std::string(CommandExample(command->get_name(), kExampleSystem)));
    }
    // Built after the loop because it needs the collected names. When the first argument names a
    // command, the list holds that one alone; the program's own --help defines them all and so
    // shows each example.
    app.footer(ExamplesHelp(commandNames, kExampleSystem) + "\n" +
               DataFilesHelp(FWPAK_DATA_DIRECTORY) + ExitCodesHelp());

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version arrive here as exceptions too: exit prints their text and returns
        // 0. For a real mistake it prints the failure message and returns one of CLI11's own
        // codes, which is replaced by kExitBadInput below.
        const int code = app.exit(error);
        if (code == 0) return kExitDone;
        // A script that asked for JSON gets its object also for arguments it got wrong.
        const std::string_view command = NamedCommand(arguments);
        // Both tests are needed: the flag must be among the arguments and the named command must
        // be one that prints JSON. The object goes to the output stream, while the readable
        // message has already gone to the error stream.
        if (PrintsJson(command) && AskedForJson(arguments)) {
            PrintCommandError(std::cout, command, kExitBadInput, error.what());
        }
        return kExitBadInput;
    }

    using fwpak::platform::StandardStream;
    // Made only after parsing succeeded, so help, version and mistaken arguments return without
    // it. It is declared before context, which is built from it, and so outlives it.
    const auto platform = fwpak::platform::MakeNativePlatform();
    // The parser refuses quiet and verbose together, so the order of these two tests decides
    // nothing.
    const Verbosity verbosity = quiet     ? Verbosity::Quiet
                                : verbose ? Verbosity::Verbose
                                          : Verbosity::Normal;
    // The values are matched by position. The three IsTerminal results have the same type, so
    // swapping two of them would still compile. The lambdas only describe how to reach the drives:
    // nothing is opened or started until a command calls one.
    const CliContext context{std::cout,
                             std::cerr,
                             std::cin,
                             platform->IsTerminal(StandardStream::Input),
                             platform->IsTerminal(StandardStream::Output),
                             platform->IsTerminal(StandardStream::Error),
                             *platform,
                             fwpak::package::EmbeddedRegion().first(fwpak::package::kKeyWordSize),
                             [] { return fwpak::drive::MakeNativeTransport(); },
                             [] { return fwpak::drive::helper::DriveHelperInstalled(); },
                             [](const fwpak::drive::Transport& local, const std::string& helper) {
                                 return fwpak::drive::helper::StartDriveHelper(local, helper);
                             },
                             verbosity};

    // The null test must come first, for commands this run did not define; the App itself converts
    // to true when it was named on the command line.
    const auto chosen = [](const CLI::App* command) { return command != nullptr && *command; };
    // An output that did not reach its reader fails the command; flash and demo (which flash
    // and check their own output) tell of it themselves and keep their codes.
    const auto written = [&context](int exitCode) {
        return ExitCodeAfterOutput(context, exitCode, false);
    };
    // At most one of these is chosen, since the parser accepts a single command, so their order
    // does not matter. A new command needs its name in kCommands, a block that defines it and a
    // line here.
    if (chosen(drivesCommand)) return written(RunDrives(context, drives));
    if (chosen(infoCommand)) return written(RunInfo(context, info));
    if (chosen(modelsCommand)) return written(RunModels(context, models));
    if (chosen(buildCommand)) return written(RunBuild(context, build));
    if (chosen(flashCommand)) return RunFlash(context, flash);
    if (chosen(demoCommand)) return RunDemo(context, demo);
    if (chosen(signCommand)) return RunSign(context, sign);
    // Reached only if the parser accepted a command that has no line above.
    return kExitBadInput;
}
