// The line fwpak-cli adds after the message of a drive command that failed: the message's
// numbers in words, with the text the transport in use gives for its error code.
#pragma once

#include <string>

#include "drive/Transport.h"

namespace fwpak::cli {

// Empty for a message that is not a drive command's failure ("Write Buffer> 03 0C 00. 02, 0000").
std::string DriveErrorNote(const std::string& message, const drive::Transport& transport);

}  // namespace fwpak::cli
