#!/usr/bin/env bash
# The Windows window under Wine, in a virtual X display (Xvfb):
#   1. the window tests (fwpak_win32_tests.exe): layout, start-up, a flash, the busy guard;
#   2. the smoke test of the real program as a person uses it: Fwpak-sim.exe in template mode
#      with the sample database beside it, the first model chosen, a file clicked, Build (mouse
#      clicks by xdotool); the written flasher is read by fwpak-cli info, equals the flasher that
#      fwpak-cli build writes from the same template, model and image byte for byte, and started
#      under Wine shows the warning box and the drive list of the simulated machine; FLASH ends
#      in "Flash Completed.";
#   3. pictures of the Windows window for docs/ (docs/windows-*.png), when --screenshots is given.
#
#   bash tests/win32/run-window-tests.sh [X64-BUILD-DIR [--screenshots]]
#
# X64-BUILD-DIR (default build/windows-x64) is configured with the windows-x64 preset if it is
# not yet, and the targets the tests need are built in it. fwpak-cli is taken from that build
# (cli/fwpak-cli.exe, run under Wine) or else from FWPAK_HOST_CLI, by default the Linux build's
# build/default/cli/fwpak-cli. Needs wine64, xvfb-run, xauth, xdotool; the pictures also xwd
# (x11-apps) and netpbm; with fonts-wine the title bars get their buttons.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cd "$root"
build=${1:-build/windows-x64}
screenshots=${2:-}
started=$(date +%s)

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
for tool in "$wine" xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

export WINEDEBUG=-all
mkdir -p "$build"
export WINEPREFIX=$(cd "$build" && pwd)/wine-window
export WINE=$wine WINESERVER=$wineserver

# The prefix: made once per build tree. Wine draws the windows' frames itself and lets no window
# manager take them: Windows-like pictures, and no waiting for a manager that is not there.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot -i >/dev/null 2>&1 || true
  "$wineserver" -w
fi
bash "$here/window-prefix.sh"

if [ ! -f "$build/CMakeCache.txt" ]; then
  options=(-Dnlohmann_json_DIR=/usr/share/cmake/nlohmann_json -DCLI11_DIR=/usr/share/cmake/CLI11)
  if command -v ccache >/dev/null; then
    options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake --preset windows-x64 -B "$build" -DFWPAK_BUILD_TESTS=ON "${options[@]}" >/dev/null
fi
# The build runs its sample-data generator under Wine.
cmake -B "$build" -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" >/dev/null
cmake --build "$build" --target fwpak_win32_tests fwpak_window_probe Fwpak-sim fwpak_sample_files
build=$(cd "$build" && pwd)
echo "window tests' build: $(( $(date +%s) - started )) s"

work=$build/window-smoke
rm -rf "$work"
mkdir -p "$work/window" "$work/cli"
cp "$build/programs/Fwpak-sim.exe" "$work/window/"
cp "$build/sample/Fwpak.INI" "$work/window/Fwpak-sim.INI"
cp "$build/sample/"*.BIN "$work/window/"

export FWPAK_CLI_EXE=
if [ -f "$build/cli/fwpak-cli.exe" ]; then
  FWPAK_CLI_EXE=$build/cli/fwpak-cli.exe
else
  FWPAK_HOST_CLI=${FWPAK_HOST_CLI:-$root/build/default/cli/fwpak-cli}
  [ -x "$FWPAK_HOST_CLI" ] || { echo "no fwpak-cli: build it or set FWPAK_HOST_CLI" >&2; exit 1; }
fi
export FWPAK_HOST_CLI=${FWPAK_HOST_CLI:-}

export FWPAK_WORK=$work FWPAK_BUILD=$build FWPAK_ROOT=$root FWPAK_SCREENSHOTS=$screenshots
export FWPAK_PROBE=$build/tests/win32/fwpak_window_probe.exe
xvfb-run --auto-servernum --server-args="-screen 0 820x600x24" bash "$here/window-session.sh"
"$wineserver" -w
echo "window tests under Wine: $(( $(date +%s) - started )) s"
