#!/usr/bin/env bash
# The performance benchmark: builds Fwpak, measures each thing beside its reference in the same
# run, and prints a table of ratios (Markdown).
#
#   bash bench/run.sh            Release build ("bench" preset, build/bench), enough runs for a
#                                stable table
#   bash bench/run.sh --quick    the same build, a few runs: checks that it all still works (the
#                                optimised build included, whose compiler warns of other things)
#   --build-dir DIR              another optimised build instead (CI gives the Debian package's
#                                build/package, so that one optimised build serves both)
#
# Whole processes are timed with hyperfine (paired, no shell in between), peak memory with
# /usr/bin/time, the in-process parts with Google Benchmark (bench/fwpak_bench.cpp), the Build
# click in the Qt window (offscreen) beside the builder's core by bench/qt_build_click.cpp.
# Nothing is asserted about time: the table is for people to read. Needs hyperfine, time, jq
# and libbenchmark-dev (scripts/quickstart.sh installs them). The real kernel's figures come
# from the QEMU test: bash tests/qemu/run-qemu-test.sh --bench BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."

QUICK=0
BUILD=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) QUICK=1 ;;
    --build-dir) BUILD=$2; shift ;;
    *) echo "usage: $0 [--quick] [--build-dir DIR]" >&2; exit 2 ;;
  esac
  shift
done

BUILD=${BUILD:-build/bench}
if [ "$QUICK" = 1 ]; then
  RUNS=(--warmup 1 --runs 3)
  MIN_TIME=0.01
else
  RUNS=(--warmup 5 --min-runs 30)
  MIN_TIME=0.5
  CLICKS=15
fi
[ "$QUICK" = 1 ] && CLICKS=2

if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
fi

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  case "$BUILD" in
    build/default) cmake --preset default >/dev/null ;;
    build/bench) cmake --preset bench >/dev/null ;;
    *) cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFWPAK_BUILD_TESTS=OFF >/dev/null ;;
  esac
fi
cmake --build "$BUILD" --target fwpak-cli Fwpak fwpak_bench fwpak_qt_build_click \
  fwpak_sample_files >/dev/null

CLI=$(realpath "$BUILD/cli/fwpak-cli")
SAMPLE=$(realpath "$BUILD/sample")
KEYWORD=$(sed -n 's/^FWPAK_KEYWORD:STRING=//p' "$BUILD/CMakeCache.txt")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/fwpak-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# --- The files ---------------------------------------------------------------------------------
# Templates of 2, 9 and 64 MB: the built template without its symbols (a little over 1 MB since
# it checks its own signature), with bytes appended behind everything the program holds (never
# inside the package region).
TEMPLATE_SIZES="2 9 64"
strip -o "$WORK/template-base" "$(realpath "$BUILD/programs/Fwpak")"
BASE_SIZE=$(stat -c %s "$WORK/template-base")
for mb in $TEMPLATE_SIZES; do
  target=$((mb * 1024 * 1024))
  if [ "$BASE_SIZE" -gt "$target" ]; then
    echo "the template is $BASE_SIZE bytes, more than $mb MB" >&2
    exit 1
  fi
  cp "$WORK/template-base" "$WORK/template-${mb}M"
  head -c $((target - BASE_SIZE)) /dev/urandom >>"$WORK/template-${mb}M"
done
# Files for the key-word search, the key-word as their last bytes.
for mb in 1 8 64; do
  head -c $((mb * 1024 * 1024 - 15)) /dev/urandom >"$WORK/search-${mb}M"
  printf '%s\0' "$KEYWORD" >>"$WORK/search-${mb}M"
done
cp "$SAMPLE/Fwpak.INI" "$SAMPLE/A1B3.BIN" "$SAMPLE/A1C5.BIN" cli/examples/machine.json "$WORK/"
# A database of 100 models (the most there may be).
for i in $(seq 0 99); do
  printf '[MODEL%02d]\nModel=CDW-%04d\nInquiry=NORDA   CDW-%04d\nFW-Range=A100-A1ZZ\n' "$i" "$i" "$i"
  printf 'BINMask=A1*.BIN\nVendor=NORDA\nNote=RELEASE\n'
done >"$WORK/models100.INI"
mkdir -p "$WORK/out" "$WORK/copy"
"$CLI" build --db "$WORK/Fwpak.INI" --model 0 --image "$WORK/A1B3.BIN" \
  --template "$WORK/template-9M" --out-dir "$WORK" >/dev/null

# --- Whole processes (hyperfine) ----------------------------------------------------------------
# Prints "median_ms user_plus_system_ms" of each command of the pair.
pair() {
  local name=$1
  shift
  hyperfine -N "${RUNS[@]}" --style none --export-json "$WORK/$name.json" "$@" >/dev/null 2>&1
}
median() { jq -r ".results[$2].median * 1000" "$WORK/$1.json"; }
cpu() { jq -r ".results[$2] | (.user + .system) * 1000" "$WORK/$1.json"; }
fmt() { printf '%.2f' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", (b > 0 ? a / b : 0) }'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a - b }'; }

ROWS=()
row() { ROWS+=("| $1 | $2 | $3 | $4 | $5 |"); }

# Each writes a new file, as a user building a flasher does: the last output and the last copy
# are removed before every run (not timed).
for mb in $TEMPLATE_SIZES; do
  pair "build$mb" --prepare "rm -f $WORK/out/A1B3.EXE $WORK/copy/A1B3.EXE" \
    "$CLI build --db $WORK/Fwpak.INI --model 0 --image $WORK/A1B3.BIN --template $WORK/template-${mb}M --out-dir $WORK/out" \
    "cp $WORK/template-${mb}M $WORK/copy/A1B3.EXE"
  row "\`build\`, ${mb} MB template (wall, median)" "$(fmt "$(median "build$mb" 0)") ms" \
    "\`cp\` $(fmt "$(median "build$mb" 1)") ms" "$(ratio "$(median "build$mb" 0)" "$(median "build$mb" 1)")" "<= 1.2x"
done
# Over the last output: the builder puts the new file in place of the old one by renaming it,
# which makes the file system write the new file out first (so that no crash leaves it empty);
# cp overwrites the old file's bytes in place.
pair replace9 \
  "$CLI build --db $WORK/Fwpak.INI --model 0 --image $WORK/A1B3.BIN --template $WORK/template-9M --out-dir $WORK/out" \
  "cp $WORK/template-9M $WORK/copy/A1B3.EXE"
row "\`build\` over its last output, 9 MB (wall, median)" "$(fmt "$(median replace9 0)") ms" \
  "\`cp\` over its last copy $(fmt "$(median replace9 1)") ms" "$(ratio "$(median replace9 0)" "$(median replace9 1)")" ""

pair flash "$CLI flash $WORK/A1B3.EXE --sim $WORK/machine.json --yes" "$CLI --help"
row "\`flash --sim\` (wall, median)" "$(fmt "$(median flash 0)") ms" "\`--help\` $(fmt "$(median flash 1)") ms" \
  "$(ratio "$(median flash 0)" "$(median flash 1)")" ""
row "\`flash --sim\`: CPU beyond start-up" "$(minus "$(cpu flash 0)" "$(cpu flash 1)") ms" \
  "(user+sys minus \`--help\`'s)" "" "<= 5 ms"

pair models "$CLI models $WORK/models100.INI" "$CLI --help"
row "\`models\`, 100 models (wall, median)" "$(fmt "$(median models 0)") ms" "\`--help\` $(fmt "$(median models 1)") ms" \
  "$(ratio "$(median models 0)" "$(median models 1)")" ""

if command -v lsscsi >/dev/null; then
  pair drives "$CLI drives" "lsscsi -g"
  REF="\`lsscsi -g\`"
else
  pair drives "$CLI drives" "/bin/true"
  REF="\`/bin/true\`"
fi
row "\`drives\` on this machine (wall, median)" "$(fmt "$(median drives 0)") ms" "$REF $(fmt "$(median drives 1)") ms" \
  "$(ratio "$(median drives 0)" "$(median drives 1)")" ""

# --- Peak memory (/usr/bin/time) ---------------------------------------------------------------
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
CP_PEAK=$(peak cp "$WORK/template-64M" "$WORK/copy/peak")
for mb in $TEMPLATE_SIZES; do
  kb=$(peak "$CLI" build --db "$WORK/Fwpak.INI" --model 0 --image "$WORK/A1B3.BIN" \
    --template "$WORK/template-${mb}M" --out-dir "$WORK/out")
  row "peak memory, \`build\` ${mb} MB" "$((kb / 1024)).$(((kb % 1024) * 10 / 1024)) MB" \
    "\`cp\` 64 MB: $((CP_PEAK / 1024)).$(((CP_PEAK % 1024) * 10 / 1024)) MB" "" "< 8 MB"
done
kb=$(peak "$CLI" flash "$WORK/A1B3.EXE" --sim "$WORK/machine.json" --yes)
row "peak memory, \`flash --sim\` (9 MB flasher)" "$((kb / 1024)).$(((kb % 1024) * 10 / 1024)) MB" "" "" "< 8 MB"

# --- In-process parts (Google Benchmark) --------------------------------------------------------
FWPAK_BENCH_DIR=$WORK "$BUILD/bench/fwpak_bench" --benchmark_min_time="$MIN_TIME" \
  --benchmark_format=json --benchmark_out="$WORK/gbench.json" --benchmark_out_format=json \
  >/dev/null 2>"$WORK/gbench.err" || { cat "$WORK/gbench.err" >&2; exit 1; }
if jq -e '[.benchmarks[] | select(.error_occurred == true)] | length > 0' "$WORK/gbench.json" >/dev/null; then
  jq -r '.benchmarks[] | select(.error_occurred == true) | "\(.name): \(.error_message)"' "$WORK/gbench.json" >&2
  exit 1
fi
bench_ms() {
  jq -r --arg n "$1" '.benchmarks[] | select(.name == $n) |
    .real_time * (if .time_unit == "ms" then 1 elif .time_unit == "us" then 0.001 else 0.000001 end)' \
    "$WORK/gbench.json"
}
for mb in $TEMPLATE_SIZES; do
  a=$(bench_ms "BuilderCore/$mb"); b=$(bench_ms "InProcessCopy/$mb")
  row "builder's core, ${mb} MB template (in process)" "$(fmt "$a") ms" "in-process copy $(fmt "$b") ms" "$(ratio "$a" "$b")" ""
done
for mb in 1 8 64; do
  a=$(bench_ms "KeyWordSearch/$mb"); b=$(bench_ms "PlainRead/$mb")
  row "key-word search, ${mb} MB (in process)" "$(fmt "$a") ms" "reading the file $(fmt "$b") ms" "$(ratio "$a" "$b")" ""
done
row "one flash sequence, simulated machine (in process)" "$(fmt "$(bench_ms FlashSequence)") ms" "" "" ""
row "image classifier, 512 KB image" "$(awk -v t="$(bench_ms Classifier)" 'BEGIN { printf "%.0f", t * 1000000 }') ns" "" "" ""

# --- The Build click in the window (Qt, offscreen) ----------------------------------------------
# Lines "1M RUNS CORE_MS CLICK_MS RATIO PAINTS_PER_CLICK", the click and the core measured in turn.
FWPAK_BENCH_DIR=$WORK QT_QPA_PLATFORM=offscreen "$BUILD/bench/fwpak_qt_build_click" "$CLICKS" \
  >"$WORK/click.txt" 2>"$WORK/click.err" || { cat "$WORK/click.err" >&2; exit 1; }
while read -r size _ core click _ _; do
  row "Build click in the window, ${size%M} MB template (offscreen)" "$(fmt "$click") ms" \
    "builder's core $(fmt "$core") ms" "$(ratio "$click" "$core")" "<= 1.5x"
done < <(tail -n +2 "$WORK/click.txt")

# --- The table ---------------------------------------------------------------------------------
echo "Fwpak performance ($([ "$QUICK" = 1 ] && echo "quick mode, " )$(basename "$BUILD") build, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u +%Y-%m-%d))"
echo
echo "| what | Fwpak | reference, same run | ratio | goal |"
echo "|---|---|---|---|---|"
printf '%s\n' "${ROWS[@]}"
