#!/usr/bin/env bash
# The 32-bit Windows programs, the ones users get, run on a machine whose kernel runs no 32-bit
# code: 32-bit Wine under qemu-i386 (run-i386.sh). Each step timed:
#   1. the i686 build with its tests, configured so that CTest runs them with the 32-bit loader;
#   2. the Wine suite: the transports (the test WNASPI32.DLL in the Windows 98 prefix among
#      them), fwpak-cli.exe drives, a whole flash over ASPI through fwpak-cli.exe, the platform
#      and the unit tests;
#   3. the window session under Xvfb: the window tests, Fwpak-sim.exe building A1B3.EXE by mouse
#      (compared byte for byte with what the Linux builder writes from the same template, model
#      and image), the flasher flashing the simulated drive, pictures of the window.
#   stage.sh [source-dir [pictures-dir]]
# Needs (Debian 12): qemu-user-static wine32:i386 libc6-dev-i386 lib32gcc-12-dev, what
# scripts/windows.sh and tests/win32/run-window-tests.sh need; Linux >= 6.7 (binfmt_misc per
# user namespace).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "${1:-$here/../../..}" && pwd)
build=$src/build/windows-i686-tests
pictures=${2:-$build/pictures}
host=$src/build/default
timed() {
  local start=$SECONDS
  "$@"
  echo "=== 32-bit $1: $((SECONDS - start)) s"
}

# The Linux builder (the flasher it writes is the reference) and the sample data generator,
# which the i686 build cannot run itself.
host_tools() {
  [ -f "$host/CMakeCache.txt" ] || cmake --preset default -S "$src" >/dev/null
  cmake --build "$host" --target fwpak-sample-data fwpak-cli >/dev/null
}

configure() {
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  (cd "$src" && cmake --preset windows-i686 -B "$build" -DFWPAK_BUILD_TESTS=ON \
    -DFWPAK_WINE_RUNS_32BIT=ON -DFWPAK_WINE=/usr/lib/wine/wine \
    -DFWPAK_WINESERVER=/usr/lib/wine/wineserver \
    -DFWPAK_SAMPLE_GENERATOR="$host/sampledata/fwpak-sample-data" "${launcher[@]}" >/dev/null)
}

build() { cmake --build "$build" -j2; }

wine_suite() {
  "$here/run-i386.sh" env WINE=/usr/lib/wine/wine WINESERVER=/usr/lib/wine/wineserver \
    ctest --test-dir "$build" -j2 -LE window --output-on-failure
}

# The static checks of the 32-bit programs users get (imports, the package region, a flasher
# built from each template); this tree's programs are those of the distribution's build.
pe_checks() { bash "$src/tests/windows/check-pe.sh" "$build" "$host/cli/fwpak-cli"; }

window_session() {
  "$here/run-i386.sh" "$here/window-session.sh" "$build" "$src" "$pictures" "$host/cli/fwpak-cli"
  ls "$pictures"/docs/windows-*.png >/dev/null
}

timed host_tools
timed configure
timed build
timed pe_checks
timed wine_suite
timed window_session
