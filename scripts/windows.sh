#!/usr/bin/env bash
# The Windows programs, cross-built on Debian with mingw-w64, and their tests under Wine.
#
#   bash scripts/windows.sh build-x64   x86_64 programs and tests
#   bash scripts/windows.sh test-x64    the tests under Wine (CTest, Wine as the emulator)
#   bash scripts/windows.sh build-i686  the programs users get (32-bit; tests off)
#   bash scripts/windows.sh test-i686   the 32-bit programs run: their tests, a flash over ASPI
#                                       by fwpak-cli.exe, the window session (under qemu-i386:
#                                       tests/windows/i686/stage.sh)
#   bash scripts/windows.sh check       imports and PE checks of both builds, a flasher built
#                                       from each Windows template
#   bash scripts/windows.sh dist        the i686 programs and the sample data in
#                                       build/windows-dist/, ready to zip; with FWPAK_SIGN_KEY
#                                       and FWPAK_SIGN_CERT (FWPAK_SIGN_CHAIN) naming PEM files,
#                                       every program signed by the Linux fwpak-cli
#   bash scripts/windows.sh ci          the x86_64 programs built and checked, each step timed
#                                       (the tests run in test-i686, on the 32-bit programs
#                                       users get: a stage of its own in the test command)
#
# Needs the packages that scripts/quickstart.sh installs (mingw-w64 posix compilers, wine64).
set -euo pipefail
# Paths given in the environment are the caller's: relative to where it was started.
caller_dir=$PWD
cd "$(dirname "$0")/.."

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# The sample data generator for this machine: the i686 build cannot run its own.
host_generator() {
  if [ ! -f build/default/CMakeCache.txt ]; then
    cmake --preset default "${launcher[@]}" >/dev/null
  fi
  cmake --build build/default --target fwpak-sample-data >/dev/null
  echo "$PWD/build/default/sampledata/fwpak-sample-data"
}

build_x64() {
  cmake --preset windows-x64 "${launcher[@]}" >/dev/null
  cmake --build --preset windows-x64
}

test_x64() {
  local status=0
  # The window suite needs an X display: tests/win32/run-window-tests.sh runs it under Xvfb.
  ctest --preset windows-x64 -j2 -LE window || status=$?
  wine_server windows-x64 -w
  return $status
}

# The programs alone: the 64-bit build's compile-time layout checks (pass-through blocks, SRBs)
# and its PE checks, without the tests that the 32-bit stage runs.
build_x64_programs() {
  cmake --preset windows-x64 "${launcher[@]}" -DFWPAK_SAMPLE_GENERATOR="$(host_generator)" >/dev/null
  cmake --build --preset windows-x64 --target Fwpak Fwpak2 Fwpak-sim fwpak-cli fwpak_sim_database
}

build_i686() {
  cmake --preset windows-i686 "${launcher[@]}" -DFWPAK_SAMPLE_GENERATOR="$(host_generator)" >/dev/null
  cmake --build --preset windows-i686 --target Fwpak Fwpak2 Fwpak-sim fwpak-cli fwpak_sim_database
}

wine_server() {
  local build=build/$1
  shift
  local server
  server=$(sed -n 's/^FWPAK_WINESERVER:FILEPATH=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
  if [ -n "$server" ] && [ -d "$build/wine-prefix" ]; then
    WINEPREFIX="$PWD/$build/wine-prefix" "$server" "$@" || true
  fi
}

# The fwpak-cli that reads the Windows files: the Linux one when built, else the x64 .exe
# under Wine.
checking_cli() {
  if [ -x build/default/cli/fwpak-cli ]; then
    echo "$PWD/build/default/cli/fwpak-cli"
  else
    echo "$PWD/build/windows-x64/wine-run.sh $PWD/build/windows-x64/cli/fwpak-cli.exe"
  fi
}

check() {
  local cli
  cli=$(checking_cli)
  for build in build/windows-x64 build/windows-i686; do
    if [ -d "$build" ]; then
      echo "--- $build"
      bash tests/windows/check-pe.sh "$build" "$cli"
    fi
  done
}

# A maker's release: every program in the folder signed (Authenticode) by the Linux fwpak-cli,
# when FWPAK_SIGN_KEY and FWPAK_SIGN_CERT name the key and certificate.
sign_programs() {
  local out=$1
  [ -n "${FWPAK_SIGN_KEY:-}${FWPAK_SIGN_CERT:-}" ] || return 0
  if [ -z "${FWPAK_SIGN_KEY:-}" ] || [ -z "${FWPAK_SIGN_CERT:-}" ]; then
    echo "windows.sh: FWPAK_SIGN_KEY and FWPAK_SIGN_CERT are given together" >&2
    return 2
  fi
  local key cert signing=() program
  key=$(cd "$caller_dir" && realpath "$FWPAK_SIGN_KEY")
  cert=$(cd "$caller_dir" && realpath "$FWPAK_SIGN_CERT")
  signing=(--key "$key" --cert "$cert")
  if [ -n "${FWPAK_SIGN_CHAIN:-}" ]; then
    signing+=(--chain "$(cd "$caller_dir" && realpath "$FWPAK_SIGN_CHAIN")")
  fi
  cmake --build build/default --target fwpak-cli >/dev/null
  for program in "$out"/*.exe; do
    build/default/cli/fwpak-cli sign "$program" "${signing[@]}"
  done
}

dist() {
  build_i686
  local out=build/windows-dist
  rm -rf "$out"
  mkdir -p "$out/sample"
  cp build/windows-i686/programs/Fwpak.exe build/windows-i686/programs/Fwpak2.exe \
    build/windows-i686/programs/Fwpak-sim.exe build/windows-i686/cli/fwpak-cli.exe "$out/"
  # Fwpak-sim reads the database named after itself beside itself; the images go where the
  # user builds (the file list shows the current directory).
  cp build/windows-i686/sample/Fwpak.INI "$out/Fwpak-sim.INI"
  cp build/windows-i686/sample/* "$out/sample/"
  cat >"$out/README.txt" <<'TEXT'
Fwpak for Windows (32-bit programs; they run on 32-bit and 64-bit Windows)

Fwpak.exe      first edition, template: reads Fwpak.INI beside it and builds flashers
Fwpak2.exe     second edition, template: reads Fwpak2.INI beside it
Fwpak-sim.exe  first edition on a simulated machine: safe to try, no real drive is touched
fwpak-cli.exe  the command line (run it in a console: fwpak-cli.exe --help)
sample\        a sample model database and firmware images

Try it: copy the .BIN files of sample\ next to Fwpak-sim.exe, start Fwpak-sim.exe, pick a
model, click an image file and press Build. The flasher it writes (for example A1B3.EXE)
starts in flasher mode on the simulated machine's drives.
TEXT
  sign_programs "$out"
  echo "Windows programs in $out:"
  ls -l "$out"
}

timed() {
  local start=$SECONDS
  "$@"
  echo "=== $1: $((SECONDS - start)) s"
}

case "${1:-}" in
  build-x64) build_x64 ;;
  test-x64) test_x64 ;;
  build-i686) build_i686 ;;
  test-i686) bash tests/windows/i686/stage.sh "$PWD" ;;
  check) check ;;
  dist) dist ;;
  ci)
    # The tests run once, in the 32-bit stage (test-i686) on the programs users get, from the
    # same sources and flags as the distribution's build: the x86_64 suite is the same 23 tests
    # under the same Wine, and building and running it here too cost six minutes of a cold run.
    timed build_x64_programs
    timed check
    ;;
  *)
    sed -n '2,19p' "$0" >&2
    exit 2
    ;;
esac
