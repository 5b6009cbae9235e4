// The tests of the Windows transports run in several prepared Wine set-ups (a prefix in NT or
// Windows 98 mode, with or without CD drive letters, with one kind of test ASPI library or none
// beside the program). The runner names the set-up in FWPAK_WINE_SCENARIO; a test written for
// another set-up skips.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace fwpak::test {

inline std::string WineScenario() {
    const char* name = std::getenv("FWPAK_WINE_SCENARIO");
    return name == nullptr ? std::string() : std::string(name);
}

}  // namespace fwpak::test

#define FWPAK_REQUIRE_SCENARIO(name)                             \
    do {                                                         \
        if (::fwpak::test::WineScenario() != (name))             \
            GTEST_SKIP() << "needs the " << (name) << " set-up"; \
    } while (false)
