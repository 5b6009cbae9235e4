// This machine's drives for fwpak-cli, by the programs' one policy (drive/helper/DriveReach.h):
// the native transport, or the privileged drive helper when the user asks for it (--elevate,
// --helper) or when flashing on a terminal needs it.
#pragma once

#include <memory>
#include <string>

#include "cli/Commands.h"
#include "drive/helper/DriveReach.h"

namespace fwpak::cli {

class MachineDrives {
  public:
    // `automatic`: start the helper through pkexec, unasked, when the process may not write to
    // drives and the helper is installed; when that fails the program goes on without it.
    MachineDrives(const CliContext& context, const ElevationOptions& options, bool automatic);

    // Why the helper that the options asked for did not start; empty when nothing failed.
    const std::string& Error() const { return error_; }
    drive::Transport& Transport() { return chosen_ ? *chosen_ : *native_; }

  private:
    std::unique_ptr<drive::Transport> native_;
    std::unique_ptr<drive::Transport> chosen_;  // over native_; null when the asked helper failed
    std::string error_;
};

}  // namespace fwpak::cli
