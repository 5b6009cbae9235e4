#!/usr/bin/env bash
# Takes the pictures of the window shown in README.md: the program on the demonstration machine,
# in a real X display (Xvfb), from template mode to a completed flash. Needs a build with the Qt
# window (cmake --preset default && cmake --build --preset default), xvfb and xauth; with
# openbox installed the windows get their title bars.
#
#   bash docs/take-screenshots.sh [BUILD-DIRECTORY]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
driver=$build/tests/qt/fwpak_qt_screenshots
if [ ! -x "$driver" ]; then
  echo "no $driver: build with Qt 6 first" >&2
  exit 1
fi
export FWPAK_SCREENSHOT_DRIVER=$driver
QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 820x600x24" bash -c '
  manager=
  if command -v openbox >/dev/null; then
    openbox --sm-disable >/dev/null 2>&1 &
    manager=$!
    sleep 1
  fi
  status=0
  "$FWPAK_SCREENSHOT_DRIVER" docs || status=$?
  if [ -n "$manager" ]; then kill "$manager"; fi
  exit $status
'
