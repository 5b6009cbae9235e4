#!/usr/bin/env bash
# Builds the release twice, from two clones of one commit at two paths of different lengths,
# and compares what a user gets: the Debian package, the Windows programs users get (i686,
# build/windows-dist/) and the x86_64 programs. Anything that differs is explained by
# diffoscope (installed on demand: it is large, and only needed when something differs).
#
#   bash scripts/repro-check.sh [COMMIT]     (default: HEAD; committed work only)
#
# The first clone builds with the compiler cache as usual; the second makes the cache compile
# every file anew (CCACHE_RECACHE), so that two real compilations at two paths are compared
# rather than one object served twice. Heavy: about two release builds. Needs the packages of
# `bash scripts/quickstart.sh test`. Exits 1 when the two builds differ.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$repo" rev-parse "${1:-HEAD}")
work=${FWPAK_REPRO_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/fwpak-repro.XXXXXX")}
clones=("$work/a/fwpak" "$work/second/clone/at/a/longer/path/fwpak")
echo "repro-check: $commit in $work"

# release CLONE: clones the commit there and builds the release in it.
release() {
  local dir=$1
  rm -rf "$dir"
  mkdir -p "$(dirname "$dir")"
  git clone -q --no-checkout "$repo" "$dir"
  git -C "$dir" checkout -q --detach "$commit"
  (
    cd "$dir"
    if command -v ccache >/dev/null; then
      export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
      export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
    fi
    cmake --preset package >/dev/null
    cmake --build --preset package
    cpack --preset package >/dev/null
    # The i686 programs (and the sample data generator of build/default they need).
    bash scripts/windows.sh dist >/dev/null
    cmake --preset windows-x64 -DFWPAK_BUILD_TESTS=OFF \
      -DFWPAK_SAMPLE_GENERATOR="$PWD/build/default/sampledata/fwpak-sample-data" >/dev/null
    cmake --build --preset windows-x64 --target Fwpak Fwpak2 Fwpak-sim fwpak-cli
  )
}

# What is compared, relative to a clone.
outputs() {
  (cd "$1" && ls build/package/deb/*.deb build/windows-dist/* build/windows-dist/sample/* \
    build/windows-x64/programs/*.exe build/windows-x64/cli/*.exe 2>/dev/null | sort)
}

start=$SECONDS
release "${clones[0]}"
CCACHE_RECACHE=1 release "${clones[1]}"
echo "repro-check: both builds took $((SECONDS - start)) s"

differ=()
compared=0
mapfile -t files < <(outputs "${clones[0]}")
[ ${#files[@]} -gt 0 ] || { echo "repro-check: nothing was built" >&2; exit 2; }
if [ "$(outputs "${clones[0]}")" != "$(outputs "${clones[1]}")" ]; then
  echo "repro-check: the two builds made different files:"
  diff <(outputs "${clones[0]}") <(outputs "${clones[1]}") || true
  differ+=(file-list)
fi
for file in "${files[@]}"; do
  [ -f "${clones[0]}/$file" ] || continue
  compared=$((compared + 1))
  if cmp -s "${clones[0]}/$file" "${clones[1]}/$file"; then
    echo "same     $file"
  else
    echo "DIFFERS  $file"
    differ+=("$file")
  fi
done

if [ ${#differ[@]} -eq 0 ]; then
  echo "repro-check: $compared files compared, all the same byte for byte"
  rm -rf "$work"
  exit 0
fi

if ! command -v diffoscope >/dev/null; then
  echo "repro-check: installing diffoscope to explain the differences"
  as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    diffoscope-minimal >/dev/null
fi
for file in "${differ[@]}"; do
  [ "$file" = file-list ] && continue
  echo "=== diffoscope $file"
  diffoscope --text - "${clones[0]}/$file" "${clones[1]}/$file" | head -n 200 || true
done
echo "repro-check: ${#differ[@]} of $compared files differ (the clones are kept in $work)"
exit 1
