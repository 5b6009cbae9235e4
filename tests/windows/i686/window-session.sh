#!/usr/bin/env bash
# The project's window session (tests/win32/window-session.sh: the window tests, Fwpak-sim.exe
# building a flasher by mouse, the flasher flashing the simulated drive, pictures) with the
# 32-bit programs: tests/win32/run-window-tests.sh's set-up with the 32-bit Wine loader, an
# i686 build configured with FWPAK_BUILD_TESTS=ON, and the Linux fwpak-cli as the builder whose
# flasher the window's must equal. Run it under run-i386.sh.
#   window-session.sh <i686-tests-build-dir> <source-dir> <pictures-dir> <linux-fwpak-cli>
set -euo pipefail
build=$(cd "$1" && pwd) root=$(cd "$2" && pwd) pictures=$3 host_cli=$(realpath "$4")
started=$(date +%s)
export WINE=/usr/lib/wine/wine WINESERVER=/usr/lib/wine/wineserver WINEDEBUG=-all
export WINEPREFIX=$build/wine-window
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$WINE" wineboot -i >/dev/null 2>&1 || true
  "$WINESERVER" -w
fi
bash "$root/tests/win32/window-prefix.sh"
echo "prefix: $(($(date +%s) - started)) s"

work=$build/window-smoke
rm -rf "$work"
mkdir -p "$work/window" "$work/cli" "$pictures/docs"
cp "$build/programs/Fwpak-sim.exe" "$work/window/"
cp "$build/sample/Fwpak.INI" "$work/window/Fwpak-sim.INI"
cp "$build/sample/"*.BIN "$work/window/"
export FWPAK_CLI_EXE= FWPAK_HOST_CLI=$host_cli
# window-session.sh writes the pictures to $FWPAK_ROOT/docs/.
export FWPAK_WORK=$work FWPAK_BUILD=$build FWPAK_ROOT=$(cd "$pictures" && pwd) FWPAK_SCREENSHOTS=--screenshots
export FWPAK_PROBE=$build/tests/win32/fwpak_window_probe.exe
xvfb-run --auto-servernum --server-args="-screen 0 820x600x24" bash "$root/tests/win32/window-session.sh"
"$WINESERVER" -w
echo "window tests under Wine (32-bit): $(($(date +%s) - started)) s"
