#!/bin/bash
# fwpak-cli.exe as a Windows 98 user runs it: in the Windows 98 prefix, beside the test
# WNASPI32.DLL, it builds flashers from the template and flashes them to the drive at
# ASPI 0-1-0 with --yes, each run a fresh drive (the library's drives live as long as the
# process):
#   - B5A2.EXE, a plain-method image for the drive's model, flashes completely: exit 0, the
#     report names the device and both revisions, and its trace marks no command "fail" (the
#     status a trace reads is the drive's SCSI status on ASPI too);
#   - A1B3.EXE, the sample's critical-method image, needs flash-profile code, which this build
#     carries as stand-ins: refused with the stand-in message, nothing burned (exit 1). The drive
#     was opened and asked for its flash chip, so the refusal is not about opening it.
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

# The sample database's first model with the plain-method image of the second.
cat >Plain.INI <<'INI'
[MODEL00]
Model=CDW-4816
Inquiry=NORDA   CDW-4816
FW-Range=A100-A1ZZ
BINMask=B5*.BIN
Vendor=NORDA
Note=RELEASE
INI
cp "$sample/B5A2.BIN" .
for flasher in "Fwpak.INI A1B3" "Plain.INI B5A2"; do
  read -r database name <<<"$flasher"
  status=0
  built=$(run build --db "$database" --model 0 --image "$name.BIN" --template "$template_name" \
    --out-dir .) || status=$?
  [ "$status" -eq 0 ] && [ -f "$name.EXE" ] || fail "build exited $status, no $name.EXE" "$built"
done
echo "ok: A1B3.EXE and B5A2.EXE built"

# expect_report <flasher> <exit code> <wanted line>...
expect_report() {
  local flasher=$1 wanted_status=$2 status=0 report
  shift 2
  report=$(run flash "$flasher" --device "ASPI 0-1-0" --yes --json --trace "$flasher.trace") ||
    status=$?
  [ "$status" -eq "$wanted_status" ] || fail "$flasher: flash exited $status, not $wanted_status" "$report"
  for wanted in "$@"; do
    grep -qF -- "$wanted" <<<"$report" || fail "$flasher: the report lacks $wanted" "$report"
  done
  echo "ok: $flasher exited $status"
  printf '%s\n' "$report"
}

expect_report B5A2.EXE 0 '"status": "done"' '"device": "ASPI 0-1-0"' \
  '"revision_before": "A150"' '"revision_after": "B5A2"' '"burn_sent": true' \
  '"message": "Flash Completed."'
trace=$(tr -d '\r' <B5A2.EXE.trace)
lines=$(grep -c . <<<"$trace" || true)
[ "$lines" -gt 60 ] || fail "B5A2.EXE: the trace holds $lines commands" "$trace"
failed=$(grep ' | fail$' <<<"$trace" || true)
[ -z "$failed" ] || fail "B5A2.EXE: a good flash's trace marks commands failed" "$failed"
grep -qF '3B 05 01 00 00 00 00 00 00 80 00 00 | in 16 | 00 00 00 | ok' <<<"$trace" ||
  fail "B5A2.EXE: the trace lacks the burn, marked ok" "$trace"
echo "ok: B5A2.EXE.trace: $lines commands, none failed"
expect_report A1B3.EXE 1 '"device": "ASPI 0-1-0"' '"revision_before": "A150"' \
  '"burn_sent": false' 'stand-in flash profiles'
