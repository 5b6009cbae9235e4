// The order of firmware revisions, used by the eligibility test and the flash confirmation.
#pragma once

#include <string_view>

namespace fwpak::app {

// Byte strings compared as unsigned bytes, a prefix before the longer text. Returns <0, 0, >0.
int CompareRevisions(std::string_view a, std::string_view b);

}  // namespace fwpak::app
