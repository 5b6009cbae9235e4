// Names are the file system's bytes: a path's text is its native string, unchanged.
#include "platform/PathText.h"

#include "common/AsciiCase.h"

namespace fwpak::platform {

std::string PathToText(const std::filesystem::path& path) {
    return path.native();
}

std::filesystem::path PathFromText(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

std::string UpperCaseText(std::string_view text) {
    return text::UpperCase(text);
}

}  // namespace fwpak::platform
