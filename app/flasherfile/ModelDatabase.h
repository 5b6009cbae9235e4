// The model database of template mode: an INI file beside the executable with sections
// "MODEL00" to "MODEL99", each naming one drive model and the image files made for it. Read by
// the window at start-up and by the command line, with the same rules and messages.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace fwpak::app::flasherfile {

inline constexpr int kMaxModels = 100;
// What a missing key or section reads as; a value that is exactly this counts as missing.
inline constexpr const char* kMissingValue = "FAIL";

// One model section. Values as read from the database, or normalised for the package.
struct ModelEntry {
    std::string model;
    std::string inquiry;
    std::string fwRange;
    std::string binMask;
    std::string vendor;
    std::string note;
};

struct ModelDatabase {
    // The complete sections, in section order, values as read.
    std::vector<ModelEntry> models;
    // Empty when the database was read; otherwise the message to show:
    // "Can't load <path>" or "<path> > Session <section> error!".
    std::string error;
    // When the file could not be read: "<path>: why" (not a regular file, too large, ...).
    std::string loadFailure;
    // What the command line names beside the window's texts, one line each: the keys missing
    // from the section that ended the list, model sections ignored because an earlier one has
    // no Model, values a flasher's package cuts to its field's width.
    std::vector<std::string> warnings;

    bool Ok() const { return error.empty(); }
};

// The executable's full path with its extension replaced by ".INI" (appended when it has none).
std::filesystem::path ModelDatabasePath(const std::filesystem::path& executable);

// "MODEL" and the index as two decimal digits.
std::string ModelSectionName(int index);

// Reads the sections from "MODEL00" on. The first section without a Model ends the list; a
// section with a Model but without one of the other keys, or no model at all, is an error.
// The file is read through the system's private-profile service where `system` has one, with
// the portable reader elsewhere.
ModelDatabase ReadModelDatabase(const std::filesystem::path& databasePath,
                                const platform::Platform& system);

// The drop-down entry of a model: FW-Range, one blank and Inquiry, as read.
std::string DropDownEntry(const ModelEntry& model);

// The values the builder writes into the package: Model, FW-Range, Vendor and Note cut to 24
// characters, Inquiry cut or blank-padded to exactly 24; BINMask as read.
ModelEntry NormalisedForPackage(const ModelEntry& model);

}  // namespace fwpak::app::flasherfile
