#!/bin/bash
# Runs the Windows transport tests under Wine, quietly, in prefixes inside the build tree.
#   wine-test.sh prefix <prefix> nt|win98      make (once) a prefix in that Windows mode; an NT
#                                              prefix loses the letters cd-letters added
#   wine-test.sh cd-letters <prefix>           add drive letters D: to Y:, X: a CD drive
#   wine-test.sh run <prefix> <scenario> <dll-overrides> <program> [args...]
set -euo pipefail
WINE=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
WINESERVER=${WINESERVER:-$(command -v wineserver || echo /usr/lib/wine/wineserver)}
export WINEDEBUG=-all

command=$1
export WINEPREFIX=$2
shift 2
case "$command" in
  prefix)
    mode=$1
    if [ ! -f "$WINEPREFIX/.fwpak-$mode" ]; then
      rm -rf "$WINEPREFIX"
      mkdir -p "$WINEPREFIX"
      "$WINE" wineboot --init >/dev/null 2>&1
      "$WINESERVER" -w
      if [ "$mode" = win98 ]; then
        "$WINE" reg add 'HKCU\Software\Wine' /v Version /d win98 /f >/dev/null 2>&1
        "$WINESERVER" -w
      fi
      touch "$WINEPREFIX/.fwpak-$mode"
    fi
    if [ "$mode" = nt ] && [ -e "$WINEPREFIX/dosdevices/x:" ]; then
      # Back to a machine without CD drive letters.
      rm -f "$WINEPREFIX"/dosdevices/[d-y]:
      "$WINE" reg delete 'HKLM\Software\Wine\Drives' /v x: /f /reg:64 >/dev/null 2>&1 || true
      "$WINESERVER" -k || true
      "$WINESERVER" -w
    fi
    ;;
  cd-letters)
    for letter in d e f g h i j k l m n o p q r s t u v w x y; do
      mkdir -p "$WINEPREFIX/drives/$letter"
      ln -sfn "$WINEPREFIX/drives/$letter" "$WINEPREFIX/dosdevices/$letter:"
    done
    "$WINE" reg add 'HKLM\Software\Wine\Drives' /v x: /d cdrom /f /reg:64 >/dev/null 2>&1
    "$WINESERVER" -k || true
    "$WINESERVER" -w
    ;;
  run)
    export FWPAK_WINE_SCENARIO=$1
    export WINEDLLOVERRIDES=$2
    shift 2
    status=0
    "$WINE" "$@" || status=$?
    "$WINESERVER" -w
    exit $status
    ;;
  *)
    echo "unknown command $command" >&2
    exit 2
    ;;
esac
