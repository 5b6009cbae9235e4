#!/usr/bin/env bash
# Runs inside the X display that run-window-tests.sh starts: the window tests, then the smoke
# test of Fwpak-sim.exe and of the flasher it builds, with pictures when asked.
set -euo pipefail
work=$FWPAK_WORK
probe() { "$WINE" "$FWPAK_PROBE" "$@"; }
cli() {
  if [ -n "$FWPAK_CLI_EXE" ]; then "$WINE" "$FWPAK_CLI_EXE" "$@"; else "$FWPAK_HOST_CLI" "$@"; fi
}

step() { echo "--- $*"; }
fail() {
  echo "FAILED: $*" >&2
  "$WINESERVER" -k 2>/dev/null || true
  exit 1
}
expect_equal() {  # what, wanted, got
  [ "$2" = "$3" ] || fail "$1: wanted [$2], got [$3]"
  echo "ok: $1"
}

# A click where the probe says the control (or a row of it) is.
click() {
  local where
  where=$(probe where "$@" | tr -d '\r') || fail "no place for $*"
  # shellcheck disable=SC2086
  xdotool mousemove $where click 1
}

# A picture of the screen's part that shows the window (or the box that is up).
picture() {  # name, window|box
  [ -n "$FWPAK_SCREENSHOTS" ] || return 0
  local rect left top width height
  rect=$(probe rect "$2" | tr -d '\r') || fail "nothing to picture for $1"
  read -r left top width height <<<"$rect"
  xwd -root -silent | xwdtopnm 2>/dev/null |
    pnmcut -left "$left" -top "$top" -width "$width" -height "$height" |
    pnmtopng >"$FWPAK_ROOT/docs/windows-$1.png"
  echo "picture: docs/windows-$1.png"
}

step "window tests"
t0=$(date +%s)
(cd "$FWPAK_BUILD" && FWPAK_EXPECT_DPI=96 "$WINE" tests/win32/fwpak_win32_tests.exe) || fail "window tests"
echo "window tests: $(( $(date +%s) - t0 )) s"

step "the window's geometry and font at 150 % (144 dots per inch)"
dpi_key='HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'
"$WINE" reg add "$dpi_key" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
(cd "$FWPAK_BUILD" && FWPAK_EXPECT_DPI=144 "$WINE" tests/win32/fwpak_win32_tests.exe \
  --gtest_filter='Win32Window.Controls*:Win32Window.Tab*:WindowScenario.Warning*') || fail "at 150 %"
"$WINE" reg add "$dpi_key" /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1

step "template mode: Fwpak-sim.exe builds a flasher"
t0=$(date +%s)
cd "$work/window"
"$WINE" Fwpak-sim.exe &
program=$!
probe wait-window 30 || fail "the template window did not show"
expect_equal "window title" " Flash Utility V1.049 A100-A1ZZ [Buiding]" "$(probe text Form | tr -d '\r')"
expect_equal "button" "Build" "$(probe text FlashButton | tr -d '\r')"
# The first model: open the drop-down list and click its first entry.
read -r x y <<<"$(probe where ComboBox | tr -d '\r')"
xdotool mousemove $((x + 180)) "$y" click 1
sleep 0.5
xdotool mousemove "$x" $((y + 22)) click 1
sleep 0.5
expect_equal "model" "A100-A1ZZ NORDA   CDW-4816" "$(probe text ComboBox | tr -d '\r')"
expect_equal "files of the model" "A1B3.BIN A1C5.BIN" "$(probe items FileListBox1 | tr -d '\r' | xargs)"
click FileListBox1 0
sleep 0.5
picture template-mode window
click FlashButton
probe wait-text GroupBox2 "Build A1B3.EXE complete!" 30 || fail "no build"
picture template-build window
probe close
wait "$program" || true
[ -f A1B3.EXE ] || fail "no A1B3.EXE written"
echo "template mode: $(( $(date +%s) - t0 )) s"

step "the written flasher"
info=$(cli info A1B3.EXE | tr -d '\r')
echo "$info"
grep -q "flasher" <<<"$info" || fail "fwpak-cli info does not call A1B3.EXE a flasher"
(cd "$work/cli" && cli build --db "$work/window/Fwpak-sim.INI" --model 0 \
  --image "$work/window/A1B3.BIN" --template "$work/window/Fwpak-sim.exe" --out-dir "$work/cli" >/dev/null)
cmp "$work/window/A1B3.EXE" "$work/cli/A1B3.EXE" || fail "window and fwpak-cli flashers differ"
echo "ok: the window's flasher and fwpak-cli's are byte-identical"

step "flasher mode: A1B3.EXE on the simulated machine"
t0=$(date +%s)
"$WINE" A1B3.EXE &
program=$!
warning=$(probe wait-box 30 | tr -d '\r') || fail "no warning box"
expect_equal "warning" '\nWARNING:\n\nThis flash utility only supports NORDA CDW-4816 drive with firmware:A100-A1ZZ\nPlease REMOVE disc and close all applications before run this utility! \nDon'"'"'t turn off the system while the flash is in progress!\n\nDo you wish to continue?\n' "$warning"
picture flasher-warning box
probe press Yes
probe wait-window 30 || fail "the flasher window did not show"
expect_equal "drive list" "0-0-0 D: NORDA   CDW-4816        A150|0-0-0 E: NORDA   CDW-4816        A120" \
  "$(probe items ComboBox | tr -d '\r' | paste -sd'|')"
picture flasher-drive-list window
click FlashButton
confirmation=$(probe wait-box 30 | tr -d '\r') || fail "no confirmation"
expect_equal "confirmation" '\nUpdate Firmware A150 to A1B3 ?\n' "$confirmation"
probe press Yes
restart=$(probe wait-box 120 | tr -d '\r') || fail "no restart question"
expect_equal "restart question" "The system needs to be restarted for the changes to take effect ?" "$restart"
expect_equal "status" "Flash Completed." "$(probe text GroupBox2 | tr -d '\r')"
probe press No
expect_equal "drive list after the flash" "0-0-0 D: NORDA   CDW-4816        A1B3|0-0-0 E: NORDA   CDW-4816        A120" \
  "$(probe items ComboBox | tr -d '\r' | paste -sd'|')"
picture flash-completed window
probe close
wait "$program" || fail "the flasher did not end with exit code 0"
echo "flasher mode: $(( $(date +%s) - t0 )) s"
echo "window smoke test: passed"
