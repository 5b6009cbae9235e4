// The command-line flags of the burns that --yes alone does not send (cli/FlashConsent.h).
#pragma once

#include <CLI/CLI.hpp>

#include "cli/FlashConsent.h"

namespace fwpak::cli {

// Binds four consent flags of a command to the fields of `consent`, which PackageConsentRefusal,
// PowerRefusal and the chip question's answer depend on. CLI11 writes to those fields when it
// parses, so `consent` must outlive the parse and be read only after it. A flag that is not given
// leaves its field false, which means refuse.
inline void AddConsentFlags(CLI::App* command, ConsentFlags& consent) {
    command->add_flag("--allow-any-drive", consent.anyDrive,
                      "Also flash with a package that accepts any drive (Inquiry "
                      "\"--\")");
    command->add_flag("--allow-short-image", consent.shortImage,
                      "Also flash an image that does not fill the image area (524288 "
                      "bytes)");
    command->add_flag("--allow-unknown-chip", consent.unknownChip,
                      "Also flash a drive whose flash chip matches no profile entry "
                      "(an empty profile is written and burnt)");
    command->add_flag("--allow-low-battery", consent.lowBattery,
                      "Also flash when the computer runs on its battery below 25 %");
}

}  // namespace fwpak::cli
