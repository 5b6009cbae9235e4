// A Windows flasher's own integrity fields: the builder writes the PE checksum of each flasher
// it writes, and leaves a signed template's certificate table out of it (the package written
// into the flasher breaks that signature; a flasher is signed on its own, after it is built).
// An ELF template has no such fields and is copied as it is.
#pragma once

#include <cstdint>
#include <optional>

#include "integrity/PeChecksumSum.h"
#include "integrity/PeLayout.h"
#include "platform/files/Files.h"

namespace fwpak::app::flasherfile {

// The PE layout of the open template, or nothing when it is not a PE file (or can't be read).
std::optional<integrity::PeLayout> ReadTemplatePeLayout(const platform::files::InputFile& program);

// Where a flasher built from a PE template differs from a copy around its package.
struct PeOutputPlan {
    integrity::PeLayout layout;
    uint64_t tableOffset = 0;  // the certificate table left out: [tableOffset, + tableSize)
    uint64_t tableSize = 0;
    uint64_t outputLength = 0;  // the template's length less the table's

    bool DropsTable() const { return tableSize != 0 || layout.HasCertificateTable(); }
};

// The plan for a template of `length` bytes whose package ends at `packageEnd` and whose own
// fields stand before `packageStart`; nothing when the template's certificate table lies
// anywhere but behind the package, inside the file (a damaged template).
std::optional<PeOutputPlan> PlanPeOutput(const integrity::PeLayout& layout, uint64_t length,
                                         uint64_t packageStart, uint64_t packageEnd);

// Adds the template's bytes [from, to) to `sum`, as standing at `outputAt` in the flasher.
// False on a read error or a file shorter than `to`.
bool SumTemplateBytes(const platform::files::InputFile& program, uint64_t from, uint64_t to,
                      uint64_t outputAt, integrity::PeChecksumSum& sum);

}  // namespace fwpak::app::flasherfile
