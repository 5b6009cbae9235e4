#!/usr/bin/env bash
# One entry for a fresh Debian 12 machine: installs what is missing, builds, then either runs
# the demonstration (demo) or every test (test). Run as root or as a user with sudo.
#
#   bash scripts/quickstart.sh demo
#   bash scripts/quickstart.sh test
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian packages the build, the programs and the tests need.
PACKAGES=(
  build-essential clang-14 cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev
  libcli11-dev nlohmann-json3-dev
  qt6-base-dev libgl-dev xvfb xauth
  libsystemd-dev dbus-daemon
  qemu-system-x86 busybox-static cpio
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 googletest
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
}

# Runs a stage and keeps its time for the summary at the end.
TIMES=()
timed() {
  local name=$1
  shift
  local start=$SECONDS
  "$@"
  TIMES+=("$(printf '%-18s %4ds' "$name" $((SECONDS - start)))")
}

case "${1:-}" in
  demo)
    install_missing
    build default
    ./build/default/cli/fwpak-cli demo
    ;;
  test)
    install_missing
    # GCC, warnings as errors.
    timed "default build" build default
    timed "default tests" ctest --preset default
    # The same tests built by the second compiler (clang), under AddressSanitizer and
    # UndefinedBehaviorSanitizer, warnings as errors.
    timed "clang-asan build" build clang-asan
    timed "clang-asan tests" ctest --preset clang-asan
    # The fuzz targets, 20 seconds each; any finding fails the run.
    cmake --preset fuzz >/dev/null
    timed "fuzz build" cmake --build --preset fuzz --target fwpak_fuzzers
    timed "fuzzers" bash tests/fuzz/run-fuzzers.sh build/fuzz 20
    # Our transport against a real Linux kernel and an emulated ATAPI drive.
    timed "qemu test" bash tests/qemu/run-qemu-test.sh build/default
    # The Windows drive transports, cross-built, under Wine.
    timed "windows transports under wine" bash tests/windows/run-transport-tests.sh
    printf '%s\n' "${TIMES[@]}"
    ;;
  *)
    echo "usage: $0 demo|test" >&2
    exit 2
    ;;
esac
