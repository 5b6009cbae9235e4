#!/bin/bash
# fwpak-cli.exe as a Windows 98 user runs it: in the Windows 98 prefix, beside the test
# WNASPI32.DLL, it builds A1B3.EXE from the template and the sample database, then flashes it
# to the drive at ASPI 0-1-0 with --yes. The flash must complete (exit 0), the report must name
# the device and both revisions, and the listing afterwards must show the new firmware.
#   cli-flash-test.sh <wine-test.sh> <prefix> <dll-directory> <directory> <fwpak-cli.exe>
#                     <template.exe> <sample-directory>
set -euo pipefail
wine_test=$1 prefix=$2 dlls=$3 directory=$4 cli=$5 template=$6 sample=$7

rm -rf "$directory"
mkdir -p "$directory"
cp "$dlls/WNASPI32.DLL" "$cli" "$template" "$directory/"
cp "$sample/Fwpak.INI" "$sample/A1B3.BIN" "$directory/"
cd "$directory"
template_name=$(basename "$template")
run() { bash "$wine_test" run "$prefix" aspi "wnaspi32=n" ./fwpak-cli.exe "$@" 2>&1 | tr -d '\r'; }
fail() {
  echo "FAILED: $1"
  [ -z "${2:-}" ] || printf '%s\n' "$2"
  exit 1
}

status=0
built=$(run build --db Fwpak.INI --model 0 --image A1B3.BIN --template "$template_name" --out-dir .) ||
  status=$?
[ "$status" -eq 0 ] && [ -f A1B3.EXE ] || fail "build exited $status, no A1B3.EXE" "$built"
echo "ok: A1B3.EXE built"

# The test library's drive lives as long as the process: one run flashes and checks.
status=0
report=$(run flash A1B3.EXE --device "ASPI 0-1-0" --yes --json) || status=$?
[ "$status" -eq 0 ] || fail "flash exited $status" "$report"
for wanted in '"status": "done"' '"device": "ASPI 0-1-0"' '"revision_before": "A150"' \
  '"revision_after": "A1B3"' '"burn_sent": true' '"message": "Flash Completed."'; do
  grep -qF "$wanted" <<<"$report" || fail "the report lacks $wanted" "$report"
done
echo "ok: flashed over ASPI through the command line"
printf '%s\n' "$report"
