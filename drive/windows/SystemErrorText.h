// The text of an error code on Windows: the transports' own texts for their own codes, else the
// system's message (FormatMessageA into an 80-character buffer); empty when there is none.
#pragma once

#include <cstdint>
#include <string>

namespace fwpak::drive::windows {

std::string SystemErrorText(uint32_t errorCode);

}  // namespace fwpak::drive::windows
