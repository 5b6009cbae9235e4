/*
 * Builds the help texts from two constant tables, one of exit codes and one of example command
 * lines. ExitCodesHelp walks the first, while ExamplesHelp has CommandExample look up a line of
 * the second for each command it is given. DataFilesHelp uses neither table and works from the
 * directory passed in. No state changes here, so the functions can be called in any order.
 */
#include "cli/HelpTexts.h"

#include "cli/ExitCode.h"

namespace fwpak::cli {

namespace {

constexpr ExitCodeMeaning kExitCodes[] = {
    {kExitDone, "Done."},
    {kExitFailed,
     "Failed, or refused on a low battery, before the burn was sent: the drive's firmware is "
     "unchanged. For drives, info, models and build: also when their output could not be "
     "written."},
    {kExitBadInput, "Bad usage or bad input."},
    {kExitNothingDone,
     "Nothing done: declined, no eligible drive, the edition refused the drive, or a burn "
     "needs its --allow flag."},
    {kExitNotAllowed,
     "Not allowed: no rights to the device or to send WRITE BUFFER, or the drive is in use."},
    {kExitBurnFailed,
     "The burn was sent and failed or was interrupted: the drive may need recovery."},
    {kExitInterruptedBeforeBurn, "Interrupted before the burn: the drive's firmware is unchanged."},
    {kExitHelperEnded,
     "The drive helper ended before the flash began: nothing was sent to the drive."},
};

struct Example {
    std::string_view command;
    std::string_view line;         // with the paths of a POSIX system
    std::string_view windowsLine;  // with those of Windows
};

// An entry needs both lines even where they agree: CommandExample returns the field for the chosen
// system and never falls back to the other.
constexpr Example kExamples[] = {
    {"drives", "fwpak-cli drives --sim cli/examples/machine.json", "fwpak-cli drives"},
    {"info", "fwpak-cli info A1B3.EXE", "fwpak-cli info A1B3.EXE"},
    {"models", "fwpak-cli models Fwpak.INI", "fwpak-cli models Fwpak.INI"},
    {"build", "fwpak-cli build --db Fwpak.INI --model 0 --image A1B3.BIN --out-dir /tmp",
     "fwpak-cli build --db Fwpak.INI --model 0 --image A1B3.BIN --out-dir C:\\Flashers"},
    {"flash", "fwpak-cli flash /tmp/A1B3.EXE --device /dev/sr0",
     "fwpak-cli flash C:\\Flashers\\A1B3.EXE --device \\\\.\\D:"},
    {"demo", "fwpak-cli demo --keep demo-files", "fwpak-cli demo --keep demo-files"},
    {"sign", "fwpak-cli sign /tmp/A1B3.EXE --key maker.key --cert maker.pem",
     "fwpak-cli sign C:\\Flashers\\A1B3.EXE --key maker.key --cert maker.pem"},
};

}  // namespace

// The span points at the constant array, so it stays valid for the whole run.
std::span<const ExitCodeMeaning> ExitCodeTable() {
    return kExitCodes;
}

std::string ExitCodesHelp() {
    std::string help = "Exit codes:\n";
    for (const auto& [code, meaning] : kExitCodes) {
        help += "  " + std::to_string(code) + "  " + std::string(meaning) + "\n";
    }
    return help;
}

// The name must match exactly, including case. The returned view points at a string literal, so it
// does not depend on the lifetime of `command`.
std::string_view CommandExample(std::string_view command, ExampleSystem system) {
    for (const auto& example : kExamples) {
        if (example.command != command) continue;
        return system == ExampleSystem::Windows ? example.windowsLine : example.line;
    }
    return {};
}

std::string ExamplesHelp(std::span<const std::string_view> commands, ExampleSystem system) {
    std::string help = "Examples:\n";
    for (const auto command : commands) {
        // A command without an entry in kExamples gives an empty view, which leaves a line of just
        // two spaces.
        help += "  " + std::string(CommandExample(command, system)) + "\n";
    }
    return help;
}

std::string DataFilesHelp(std::string_view dataDirectory) {
    if (dataDirectory.empty()) return {};
    // "/usr/share" gives "/usr/share/fwpak/"; a directory passed with a trailing slash would show
    // a double one.
    const std::string root = std::string(dataDirectory) + "/fwpak/";
    return "Files:\n  " + root + "examples/  machine descriptions for --sim\n  " + root +
           "schema/    the JSON Schema of each command's --json output\n\n";
}

}  // namespace fwpak::cli
