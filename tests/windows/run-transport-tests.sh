#!/bin/bash
# Cross-builds the Windows drive transports and their tests, checks the 32-bit layouts by
# compiling the transports for i686, and runs the tests under Wine (x86_64). Prints the time.
#   bash tests/windows/run-transport-tests.sh [x64-build-dir] [i686-build-dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)
x64=${1:-build/windows-x64}
i686=${2:-build/windows-i686}
options=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
         -Dnlohmann_json_DIR=/usr/share/cmake/nlohmann_json -DCLI11_DIR=/usr/share/cmake/CLI11)
command -v ccache >/dev/null || options=("${options[@]:2}")

# The 32-bit build is what users get: its request layouts are checked when it compiles.
cmake --preset windows-i686 -B "$i686" "${options[@]}" >/dev/null
cmake --build "$i686" --target fwpak_drive_windows
cmake --preset windows-x64 -B "$x64" -DFWPAK_BUILD_TESTS=ON "${options[@]}" >/dev/null
cmake --build "$x64" --target fwpak_windows_transport_tests
ctest --test-dir "$x64" -R '^(wine|windows)\.' --output-on-failure
echo "Windows transports under Wine: $(($(date +%s) - start)) s"
