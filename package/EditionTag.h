// The edition tag: a program built as a template carries the text "fwpak-edition=N" and a NUL
// (N the edition's digit) in its initialised data. The builder copies the template byte for
// byte outside the package region, so every flasher written from it carries its edition too,
// and a tool that flashes with the flasher's package follows that edition's rules.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

// The tag's text before the digit; the one place it is spelt.
#define FWPAK_EDITION_TAG_PREFIX "fwpak-edition="

namespace fwpak::package {

// The edition a program file's tag names: the first "fwpak-edition=" followed by one digit
// 1-9 and a NUL. Nothing when the file carries no such tag (a raw image, or a program built
// without one).
std::optional<int> FindEditionTag(std::span<const uint8_t> file);

}  // namespace fwpak::package
