#!/usr/bin/env bash
# One entry for a fresh Debian 12 machine: installs what is missing, builds, then runs the
# demonstration (demo), every test (test), builds the Debian package (package) or makes the
# Windows programs (windows). Run as root or as a user with sudo.
#
#   bash scripts/quickstart.sh demo
#   bash scripts/quickstart.sh test
#   bash scripts/quickstart.sh package
#   bash scripts/quickstart.sh windows   # the programs in build/windows-dist/
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian packages the programs' build needs: all the demonstration installs.
DEMO_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libcli11-dev nlohmann-json3-dev
  qt6-base-dev libgl-dev libsystemd-dev libssl-dev
)
# ... and the Debian package's build (dpkg-shlibdeps, and file for CPack).
PACKAGE_PACKAGES=("${DEMO_PACKAGES[@]}" dpkg-dev file)
# What the test command's first build (the default tree: programs and tests) needs; everything
# else installs in the background while it compiles.
FIRST_BUILD_PACKAGES=("${PACKAGE_PACKAGES[@]}" libgtest-dev libgmock-dev libbenchmark-dev ccache)
# Everything the tests need besides.
PACKAGES=(
  "${PACKAGE_PACKAGES[@]}"
  clang-14 clang-format
  libgtest-dev libgmock-dev
  xvfb xauth dbus-daemon
  qemu-system-x86 busybox-static cpio sg3-utils
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 googletest xdotool
  lintian desktop-file-utils man-db ccache osslsigncode
  hyperfine libbenchmark-dev time jq
  locales
  ansible-core ansible-lint python3-jsonschema openssh-server
  x11-apps netpbm fonts-wine
  python3-pefile osslsigncode
)
# The 32-bit Windows programs' stage: 32-bit Wine, run through qemu-i386 (this kernel runs no
# 32-bit code itself), and the 32-bit C library to build the shim it needs.
I386_PACKAGES=(wine32:i386 qemu-user-static libc6-dev-i386 lib32gcc-12-dev)

# The stages compile mostly the same sources with several compilers and settings: a compiler
# cache, when installed, keeps repeated and later runs short. Paths are hashed relative to the
# checkout, so any clone of the repository shares the cache.
use_compiler_cache() {
  if command -v ccache >/dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
  fi
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# missing_packages PACKAGE...: prints those not installed yet.
missing_packages() {
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      echo "$package"
  done
}

# install_missing PACKAGE...: installs those not installed yet.
install_missing() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Debian installs 32-bit packages (name:i386) once the architecture is known to dpkg.
add_i386_architecture() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
    as_root apt-get update -qq
  fi
}

build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
}

# Runs a stage and keeps its time for the summary at the end (in TIMES_FILE, so that stages
# run in the background are counted too).
TIMES_FILE=$(mktemp)
# A stage that fails ends the run, but never while a background stage or the installation
# still runs (each of them is bounded): nothing is left running, no installation cut short.
trap 'wait; rm -f "$TIMES_FILE"' EXIT
timed() {
  local name=$1
  shift
  local start=$SECONDS
  "$@"
  printf '%-26s %4ds\n' "$name" $((SECONDS - start)) >>"$TIMES_FILE"
}

# The test command's packages beyond the first build's, installed in the background while that
# build compiles (the 32-bit ones once dpkg knows the architecture). Its output goes to
# build/packages.log.
install_rest_in_background() {
  mkdir -p build
  if [ "$(id -u)" -ne 0 ] && [ -n "$(missing_packages "${PACKAGES[@]}" "${I386_PACKAGES[@]}")" ]; then
    sudo -v # asked here, in the foreground, rather than by the background job
  fi
  (timed "packages (background)" install_rest) >build/packages.log 2>&1 &
  PACKAGES_JOB=$!
}

install_rest() {
  install_missing "${PACKAGES[@]}"
  add_i386_architecture
  install_missing "${I386_PACKAGES[@]}"
}

# Waits for the background installation; its failure stops the run with its output.
wait_for_packages() {
  if [ -n "${PACKAGES_JOB:-}" ]; then
    local status=0
    wait "$PACKAGES_JOB" || status=$?
    PACKAGES_JOB=""
    if [ $status -ne 0 ]; then
      cat build/packages.log >&2
      echo "quickstart: installing the test command's packages failed" >&2
      exit $status
    fi
  fi
}

# run_in_background NAME LOG COMMAND...: starts a group of stages in the background, its
# output in LOG; finish_background NAME prints it once the group has ended, and stops the run
# when the group failed.
declare -A BACKGROUND_JOBS BACKGROUND_LOGS
run_in_background() {
  local name=$1 log=$2
  shift 2
  ("$@") >"$log" 2>&1 &
  BACKGROUND_JOBS[$name]=$!
  BACKGROUND_LOGS[$name]=$log
}
finish_background() {
  local name=$1 status=0
  wait "${BACKGROUND_JOBS[$name]}" || status=$?
  echo "--- $name (run beside the stages above)"
  cat "${BACKGROUND_LOGS[$name]}"
  if [ $status -ne 0 ]; then
    echo "quickstart: $name failed" >&2
    exit $status
  fi
}

# The two stages on the real kernel, one after the other (the second boots the kernel the
# first downloads). Each runs one emulated processor.
real_kernel_stages() {
  timed "qemu test" bash tests/qemu/run-qemu-test.sh build/default
  timed "real-kernel flashes" bash tests/qemu/run-tcmu-flash-test.sh build/default
}

case "${1:-}" in
  demo)
    # Only what the demonstration runs: fwpak-cli and the template Fwpak beside it, no tests
    # (the default preset turns them on again).
    install_missing "${DEMO_PACKAGES[@]}"
    cmake --preset default -DFWPAK_BUILD_TESTS=OFF >/dev/null
    cmake --build --preset default --target fwpak-cli Fwpak
    ./build/default/cli/fwpak-cli demo
    ;;
  package)
    install_missing "${PACKAGE_PACKAGES[@]}"
    build package
    cpack --preset package
    ;;
  test)
    timed "packages (first build)" install_missing "${FIRST_BUILD_PACKAGES[@]}"
    install_rest_in_background
    use_compiler_cache
    # GCC, warnings as errors.
    timed "default build" build default
    timed "waiting for packages" wait_for_packages
    timed "default tests" ctest --preset default
    # The optimised build users get (the Debian package's programs), built once: the benchmark's
    # quick mode runs on it, so that it keeps working (it asserts nothing about time), and the
    # package check at the end packs it.
    timed "package build" build package
    timed "benchmark (quick)" bash bench/run.sh --quick --build-dir build/package
    # The same tests built by the second compiler (clang), under AddressSanitizer and
    # UndefinedBehaviorSanitizer, warnings as errors.
    timed "clang-asan build" build clang-asan
    timed "clang-asan tests" ctest --preset clang-asan
    # The fuzz targets, 15 seconds each (about three minutes in all); any finding fails the run.
    cmake --preset fuzz >/dev/null
    timed "fuzz build" cmake --build --preset fuzz --target fwpak_fuzzers
    timed "fuzzers" bash tests/fuzz/run-fuzzers.sh build/fuzz 15
    # The x86_64 Windows programs: built (the 64-bit layout checks) and checked as files.
    timed "windows x64" bash scripts/windows.sh ci
    # The 32-bit programs users get, run under Wine: the whole suite and the Windows adapters'
    # tests, a flash over ASPI through fwpak-cli.exe, the window's tests under Xvfb, the template
    # build by Fwpak-sim.exe against the Linux builder, its imports and PE checks.
    timed "windows 32-bit" bash scripts/windows.sh test-i686
    # Our transport against a real Linux kernel and an emulated ATAPI drive, then whole flashes
    # through the same kernel: simulated drives behind its SCSI target (TCMU). They use one
    # processor (one emulated one), and so, mostly, do the Ansible and package stages: the two
    # groups run side by side, and the real kernel's output follows the package check's.
    run_in_background "real-kernel stages" build/real-kernel.log real_kernel_stages
    # The Ansible collection with the real engine: simulated hosts, one over SSH on loopback.
    timed "ansible" bash contrib/ansible/tests/run-ansible-test.sh build/default
    # The Debian package: built, inspected, unpacked into a throw-away root and run there.
    timed "package check" bash scripts/package-check.sh
    finish_background "real-kernel stages"
    cat "$TIMES_FILE"
    printf '%-26s %4ds\n' "whole run" "$SECONDS"
    ;;
  windows)
    install_missing "${DEMO_PACKAGES[@]}" g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest
    bash scripts/windows.sh dist
    ;;
  *)
    echo "usage: $0 demo|test|package|windows" >&2
    exit 2
    ;;
esac
