// The texts of fwpak-cli's --help beside its options: one example per command and the exit
// code table. README and the manual page carry the same table (tests/docs checks they match).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace fwpak::cli {

struct ExitCodeMeaning {
    int code;
    std::string_view meaning;
};

// Every exit code of fwpak-cli (cli/ExitCode.h) and what it tells a script, in order.
std::span<const ExitCodeMeaning> ExitCodeTable();

// "Exit codes:" and one line per code.
std::string ExitCodesHelp();

// The system whose paths the examples show: a flasher in /tmp and /dev/sr0 mean nothing on
// Windows, where a drive is "\\.\D:".
enum class ExampleSystem { Posix, Windows };

// A command line that runs `command` ("drives", "flash"...); empty for an unknown command.
std::string_view CommandExample(std::string_view command,
                                ExampleSystem system = ExampleSystem::Posix);

// "Examples:" and one command line per command, in the order given.
std::string ExamplesHelp(std::span<const std::string_view> commands,
                         ExampleSystem system = ExampleSystem::Posix);

// "Files:", where the installed machine descriptions and JSON schemas lie (dataDirectory: the
// installation's data directory, "/usr/share" for the package) and a blank line; empty for an
// empty directory (a system whose installation carries none of them).
std::string DataFilesHelp(std::string_view dataDirectory);

}  // namespace fwpak::cli
