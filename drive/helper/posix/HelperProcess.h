// Starts the drive helper as a child process (through pkexec, or directly) with a pipe on its
// standard input and one on its standard output, and gives the channel over them. Closing the
// channel ends the helper; the channel's destruction then waits for it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "drive/helper/Channel.h"

namespace fwpak::drive::helper::posix {

// `command` is the program and its arguments (looked up in PATH when it has no slash). Null when
// the program cannot be started. Makes the process ignore SIGPIPE.
std::unique_ptr<Channel> StartHelperProcess(const std::vector<std::string>& command);

}  // namespace fwpak::drive::helper::posix
