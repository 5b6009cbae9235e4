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
#   bash tests/win32/run-window-tests.sh X64-BUILD-DIR [--screenshots]
#
# X64-BUILD-DIR is a windows-x64 build holding Fwpak-sim.exe, the sample data, and the targets
# fwpak_win32_tests and fwpak_window_probe. fwpak-cli is taken from that build
# (cli/fwpak-cli.exe, run under Wine) or else from FWPAK_HOST_CLI (a Linux build's fwpak-cli).
# Needs wine64, xvfb-run, xauth, xdotool; the screenshots also xwd (x11-apps) and netpbm.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: run-window-tests.sh X64-BUILD-DIR [--screenshots]}" && pwd)
screenshots=${2:-}

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
for tool in "$wine" xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

export WINEDEBUG=-all
export WINEPREFIX=$build/wine-window
export WINE WINESERVER
WINE=$wine
WINESERVER=$wineserver
started=$(date +%s)

# The prefix: made once per build tree. Wine draws the windows' frames itself and lets no window
# manager take them: Windows-like pictures, and no waiting for a manager that is not there.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot -i >/dev/null 2>&1 || true
  "$wineserver" -w
fi
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# Wine's own faces (the title bar's buttons are drawn in one of them), where Debian ships them.
if [ -d /usr/share/wine/fonts ]; then
  cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
fi
"$wineserver" -w

work=$build/window-smoke
rm -rf "$work"
mkdir -p "$work/window" "$work/cli"
cp "$build/programs/Fwpak-sim.exe" "$work/window/"
cp "$build/sample/Fwpak.INI" "$work/window/Fwpak-sim.INI"
cp "$build/sample/"*.BIN "$work/window/"

export FWPAK_CLI_EXE=
if [ -f "$build/cli/fwpak-cli.exe" ]; then
  FWPAK_CLI_EXE=$build/cli/fwpak-cli.exe
elif [ -z "${FWPAK_HOST_CLI:-}" ]; then
  echo "no fwpak-cli: build cli/fwpak-cli.exe or set FWPAK_HOST_CLI" >&2
  exit 1
fi
export FWPAK_HOST_CLI=${FWPAK_HOST_CLI:-}

export FWPAK_WORK=$work FWPAK_BUILD=$build FWPAK_ROOT=$root FWPAK_SCREENSHOTS=$screenshots
export FWPAK_PROBE=$build/tests/win32/fwpak_window_probe.exe
xvfb-run --auto-servernum --server-args="-screen 0 820x600x24" bash "$here/window-session.sh"
"$wineserver" -w
echo "window tests under Wine: $(( $(date +%s) - started )) s"
