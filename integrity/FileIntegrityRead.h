// The integrity verdict of a file on disk: its bytes read whole through the file layer, and the
// detached signature beside it (FILE.p7s) when one lies there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "integrity/FileIntegrity.h"

namespace fwpak::integrity {

struct FileIntegrityRead {
    std::optional<FileIntegrity> integrity;
    std::string error;  // "PATH: reason" when the file or its signature could not be read
    bool Ok() const { return integrity.has_value(); }
};

FileIntegrityRead ReadFileIntegrity(const std::filesystem::path& path,
                                    const SignatureVerifier& verifier);

}  // namespace fwpak::integrity
