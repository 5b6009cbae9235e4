#!/usr/bin/env bash
# Runs a test program under Wine in a prefix that reports the other Windows family (the
# "Version" setting "win98" under HKCU\Software\Wine), created on first use.
#   run-other-family.sh WINE-RUN PREFIX PROGRAM [ARGS...]
set -euo pipefail
run=$1 prefix=$2
shift 2
export FWPAK_WINEPREFIX=$prefix
if [ ! -f "$prefix/.fwpak-win98" ]; then
  "$run" reg add 'HKCU\Software\Wine' /v Version /d win98 /f >/dev/null
  touch "$prefix/.fwpak-win98"
fi
exec "$run" "$@"
