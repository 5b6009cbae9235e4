#include "drive/windows/SystemErrorText.h"

#include <windows.h>

#include <array>

#include "drive/windows/Outcome.h"

namespace fwpak::drive::windows {

namespace {
// The message buffer of the channel's error text. A system text that does not fit is no text:
// the caller then says "Format message failed.".
constexpr DWORD kMessageBufferSize = 80;
}  // namespace

std::string SystemErrorText(uint32_t errorCode) {
    if (std::string own = OwnErrorText(errorCode); !own.empty()) return own;
    std::array<char, kMessageBufferSize> buffer{};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, errorCode, 0,
                                        buffer.data(), kMessageBufferSize, nullptr);
    if (length == 0 || length >= kMessageBufferSize) return {};
    return std::string(buffer.data(), length);
}

}  // namespace fwpak::drive::windows
