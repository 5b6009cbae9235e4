// The command line's own words for a command it does not know: which command was probably
// meant, and the form of every message the argument parser gives.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace fwpak::cli {

// The first argument that is not an option (the command the user named); empty when none.
std::string_view NamedCommand(std::span<char* const> arguments);

// Empty when `word` is one of `commands`; otherwise the message that says so and names the
// nearest command ("flsh: no such command; did you mean flash?").
std::string UnknownCommand(std::string_view word, std::span<const char* const> commands);

// A message of the argument parser as fwpak-cli prints it: "fwpak-cli: " before it and the
// way to the help after it.
std::string ParserMessage(std::string_view message);

}  // namespace fwpak::cli
