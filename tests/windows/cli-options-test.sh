#!/bin/bash
# fwpak-cli.exe's arguments and help under Wine: an argument that begins with "/" is a path, not
# an option; the help shows Windows paths in its examples and no option that needs pkexec.
#   cli-options-test.sh <wine-test.sh> <prefix> <fwpak-cli.exe>
set -euo pipefail
wine_test=$1 prefix=$2 cli=$3
run() { bash "$wine_test" run "$prefix" cli-options "" "$cli" "$@" 2>&1 | tr -d '\r'; }
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

help=$(run --help)
drives_help=$(run drives --help)
flash_help=$(run flash --help)
for text in "$help" "$drives_help" "$flash_help"; do
  case "$text" in *--elevate* | *--helper* | */dev/* | */tmp*) fail "a POSIX-only option or path in: $text" ;; esac
done
case "$help" in *'fwpak-cli flash C:\Flashers\A1B3.EXE --device \\.\D:'*) ;; *) fail "no Windows flash example in: $help" ;; esac
case "$flash_help" in *'Example:'*'\\.\D:'*) ;; *) fail "no Windows example on flash --help: $flash_help" ;; esac

# "/x" names a file that is not there: the file's error, not an unexpected argument.
status=0
info=$(bash "$wine_test" run "$prefix" cli-options "" "$cli" info /x 2>&1 | tr -d '\r') || status=$?
[ "$status" -eq 2 ] || fail "info /x exited $status"
case "$info" in *"not expected"* | *"xtra"*) fail "/x taken as an option: $info" ;; esac
case "$info" in *x*) ;; *) fail "the error does not name /x: $info" ;; esac

[ "$failures" -eq 0 ] || exit 1
echo "arguments and help as on Windows:"
echo "$info"
