// The edition tag: a program built as a template carries the text "fwpak-edition=N" and a NUL
// (N the edition's digit) in its initialised data. The builder copies the template byte for
// byte outside the package region, so every flasher written from it carries its edition too,
// and a tool that flashes with the flasher's package follows that edition's rules.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "package/FileScan.h"

// The tag's text before the digit; the one place it is spelt.
#define FWPAK_EDITION_TAG_PREFIX "fwpak-edition="

namespace fwpak::package {

// The edition a program file's tag names: the first "fwpak-edition=" followed by one digit
// 1-9 and a NUL. Nothing when the file carries no such tag (a raw image, or a program built
// without one).
std::optional<int> FindEditionTag(std::span<const uint8_t> file);

struct EditionScan {
    std::optional<int> edition;
    bool readFailed = false;
};

// The edition named by the first tag of a file read from its start through `window` (at
// least 32 bytes), reading no further than that tag. A tag within [skipFrom, skipTo) is not
// the program's: that is where its package region stands, whose image may hold any bytes.
EditionScan ScanForEditionTag(const ReadAtOffset& read, std::span<uint8_t> window,
                              uint64_t skipFrom, uint64_t skipTo);

}  // namespace fwpak::package
