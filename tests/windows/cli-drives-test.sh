#!/bin/bash
# fwpak-cli.exe drives under Wine, in a prefix set to a given Windows mode: the program is copied
# beside the WNASPI32.DLL of the set-up (none for Wine's own library) and its listing must be the
# expected text, line for line.
#   cli-drives-test.sh <wine-test.sh> <prefix> <scenario> <dll-overrides> <directory> <fwpak-cli.exe> <expected-file>
set -euo pipefail
wine_test=$1 prefix=$2 scenario=$3 overrides=$4 directory=$5 cli=$6 expected=$7

mkdir -p "$directory"
cp "$cli" "$directory/fwpak-cli.exe"
cd "$directory"
status=0
output=$(bash "$wine_test" run "$prefix" "$scenario" "$overrides" ./fwpak-cli.exe drives 2>&1 | tr -d '\r') || status=$?
if [ "$status" -ne 0 ]; then
  echo "fwpak-cli.exe drives exited $status:"
  echo "$output"
  exit 1
fi
if ! diff -u "$expected" <(printf '%s\n' "$output"); then
  echo "the listing differs from $expected"
  exit 1
fi
echo "listed as expected:"
echo "$output"
