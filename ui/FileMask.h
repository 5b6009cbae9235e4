// File-name masks: wildcard patterns ('*' any run, '?' one character) separated by ';',
// matched without regard to case.
#pragma once

#include <string_view>

namespace fwpak::ui {

bool MatchesPattern(std::string_view name, std::string_view pattern);
bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace fwpak::ui
