#!/usr/bin/env bash
# Two builds of the probe in reproducible/ from two checkouts at paths of different lengths,
# in build trees of different names, each checkout a git repository whose one commit is dated
# 2001-02-03 04:05:06 UTC, must be the same byte for byte: the program with its debug information, the time stamp (the commit's, not
# the build's), and the Windows programs (i686 and x86_64) when mingw-w64 is installed. The
# compiler runs in both (no compiler cache), so that the compiler's own output is compared.
#   check-reproducible.sh SOURCE-DIR
set -euo pipefail
src=$(cd "${1:?usage: check-reproducible.sh SOURCE-DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset SOURCE_DATE_EPOCH CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
export CCACHE_DISABLE=1

commit_date="2001-02-03 04:05:06"
checkouts=("$work/a/src" "$work/another/longer/path/src")
for checkout in "${checkouts[@]}"; do
  mkdir -p "$checkout/cmake"
  cp "$src/tests/cmake/reproducible/"* "$checkout/"
  cp "$src/cmake/Reproducible.cmake" "$checkout/cmake/"
  cp -r "$src/cmake/toolchains" "$checkout/cmake/"
  git -C "$checkout" init -q
  git -C "$checkout" add -A
  GIT_COMMITTER_DATE="$commit_date +0000" GIT_AUTHOR_DATE="$commit_date +0000" \
    git -C "$checkout" -c user.name=probe -c user.email=probe@example.org commit -qm probe
done

failures=0
# build NAME [CMAKE-ARGUMENTS...]: configures and builds the first checkout in build/NAME, the
# second in build/NAME-2 (two trees of one checkout compile to the same objects, so the cache
# serves one to the other), and compares the two programs. @CHECKOUT@ in an argument stands for
# the checkout's path.
build() {
  local name=$1
  shift
  local checkout tree
  for checkout in "${checkouts[@]}"; do
    tree=$checkout/build/$name
    [ "$checkout" = "${checkouts[0]}" ] || tree=$tree-2
    cmake -S "$checkout" -B "$tree" -G Ninja "${@//@CHECKOUT@/$checkout}" \
      >"$work/$name.log" 2>&1 &&
      cmake --build "$tree" >>"$work/$name.log" 2>&1 || {
      cat "$work/$name.log"
      echo "FAIL: $name: the build in $checkout failed"
      failures=$((failures + 1))
      return
    }
  done
  local programs=("${checkouts[0]}/build/$name/probe"* "${checkouts[1]}/build/$name-2/probe"*)
  if cmp "${programs[0]}" "${programs[1]}"; then
    echo "ok: $name: the programs are the same ($(stat -c %s "${programs[0]}") bytes)"
  else
    echo "FAIL: $name: the programs differ"
    failures=$((failures + 1))
  fi
}

build elf -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The debug information is there to compare, and names neither checkout.
readelf -S "${checkouts[0]}/build/elf/probe" | grep -q '\.debug_info' ||
  { echo "FAIL: elf: the program has no debug information"; failures=$((failures + 1)); }
for tree in "${checkouts[0]}/build/elf" "${checkouts[1]}/build/elf-2"; do
  if grep -qaF "$work" "$tree/probe"; then
    echo "FAIL: elf: the program names the path $work"
    failures=$((failures + 1))
  fi
  stamp=$(cat "$tree/stamp.txt")
  if [ "$stamp" != "$commit_date" ]; then
    echo "FAIL: the time stamp is '$stamp', not the commit's $commit_date"
    failures=$((failures + 1))
  fi
done

for arch in i686 x86_64; do
  if command -v "$arch-w64-mingw32-g++-posix" >/dev/null; then
    build "pe-$arch" -DCMAKE_BUILD_TYPE=Release \
      "-DCMAKE_TOOLCHAIN_FILE=@CHECKOUT@/cmake/toolchains/mingw-$arch.cmake"
  else
    echo "skipped: pe-$arch (no $arch-w64-mingw32-g++-posix)"
  fi
done

echo "reproducible builds: $failures failure(s)"
exit $((failures > 0))
