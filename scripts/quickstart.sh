#!/usr/bin/env bash
# One entry for a fresh Debian 12 machine: installs what is missing, builds, then runs the
# demonstration (demo), every test (test), or makes the Windows programs (windows). Run as root
# or as a user with sudo.
#
#   bash scripts/quickstart.sh demo
#   bash scripts/quickstart.sh test
#   bash scripts/quickstart.sh windows   # the programs in build/windows-dist/
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian packages the build, the programs and the tests need.
PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev
  libcli11-dev nlohmann-json3-dev
  qt6-base-dev libgl-dev xvfb xauth
  qemu-system-x86 busybox-static cpio
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest wine64 xvfb xauth xdotool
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

case "${1:-}" in
  demo)
    install_missing
    build default
    ./build/default/cli/fwpak-cli demo
    ;;
  test)
    install_missing
    build default
    ctest --preset default
    # The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
    build asan
    ctest --preset asan
    # Our transport against a real Linux kernel and an emulated ATAPI drive.
    bash tests/qemu/run-qemu-test.sh build/default
    # The Windows programs: the tests under Wine, the programs users get, their PE checks.
    bash scripts/windows.sh ci
    ;;
  windows)
    install_missing
    bash scripts/windows.sh dist
    ;;
  *)
    echo "usage: $0 demo|test|windows" >&2
    exit 2
    ;;
esac
