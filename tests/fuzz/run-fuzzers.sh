#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build (FWPAK_FUZZ=ON) for a bounded time each, starting
# from its seed corpus in tests/fuzz/corpus/<name>/, and fails on the first finding (crash, leak,
# sanitizer report, time-out). New inputs go to a scratch copy; the seeds in the repository stay
# as they are. A finding is kept as <build-dir>/fuzz-findings/<name>/crash-*.
#
# Usage:  bash tests/fuzz/run-fuzzers.sh BUILD_DIR [SECONDS_PER_TARGET [TARGET...]]
#         (default 15 s each, as many at once as there are cores: nine targets take
#         about 75 s on two cores; FWPAK_FUZZ_JOBS sets how many run at once)
# A longer run, say five minutes per target:  bash tests/fuzz/run-fuzzers.sh build/fuzz 300
# Each target prints its executions, its coverage (cov: edges, ft: features) and the largest
# input it reached at the end.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_dir=${1:?usage: run-fuzzers.sh BUILD_DIR [SECONDS_PER_TARGET [TARGET...]]}
seconds=${2:-15}
shift $(($# < 2 ? $# : 2))

shopt -s nullglob
targets=("$build_dir"/tests/fuzz/fuzz_*)
if [ $# -gt 0 ]; then
    targets=()
    for name in "$@"; do targets+=("$build_dir/tests/fuzz/fuzz_$name"); done
fi
[ ${#targets[@]} -gt 0 ] || {
    echo "run-fuzzers: no fuzz_* targets in $build_dir/tests/fuzz (configure with -DFWPAK_FUZZ=ON and build)" >&2
    exit 2
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One target: fuzzes from a scratch copy of its seeds, and leaves its verdict in a file.
fuzz_one() {
    local target=$1 name=${1##*/fuzz_}
    local corpus=$scratch/$name findings=$build_dir/fuzz-findings/$name
    mkdir -p "$corpus" "$findings"
    [ -d "$repo/tests/fuzz/corpus/$name" ] && cp "$repo/tests/fuzz/corpus/$name"/* "$corpus"/
    # libFuzzer's own cap follows the seeds (4 KB at most by default), and its length control
    # grows inputs so slowly that a short run stays at a few hundred bytes. The readers of whole
    # files take inputs up to their cap from the first execution (-len_control=0): the INI and
    # JSON readers up to 256 KB (long lines, many sections, deep nesting), the package reader
    # up to 1 MB (a whole package region and more, where the windowed scan crosses windows).
    local max_len=()
    case $name in
        ini_database | machine_json) max_len=(-max_len=262144 -len_control=0) ;;
        package_file) max_len=(-max_len=1048576 -len_control=0) ;;
    esac
    if "$target" "${max_len[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" >"$scratch/$name.log" 2>&1; then
        echo ok >"$scratch/$name.verdict"
    else
        echo finding >"$scratch/$name.verdict"
    fi
}

# Each target is one process on one core: as many run at once as the machine has cores, so
# the stage takes the time of the targets divided among the cores.
jobs=${FWPAK_FUZZ_JOBS:-$(nproc)}
names=()
for target in "${targets[@]}"; do
    [ -x "$target" ] || continue
    names+=("${target##*/fuzz_}")
    echo "run-fuzzers: ${target##*/fuzz_} for ${seconds}s"
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    fuzz_one "$target" &
done
wait

# largest DIR: the size in bytes of the largest file in DIR (0 when none).
largest() {
    find "$1" -maxdepth 1 -type f -printf '%s\n' 2>/dev/null | sort -n | tail -n 1 | grep . || echo 0
}

failed=0
for name in "${names[@]}"; do
    if [ "$(cat "$scratch/$name.verdict" 2>/dev/null)" != ok ]; then
        echo "run-fuzzers: FINDING in $name (artifacts in $build_dir/fuzz-findings/$name)" >&2
        tail -n 40 "$scratch/$name.log" >&2
        failed=1
        continue
    fi
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$scratch/$name.log" | tail -n 2 |
        sed "s/^/run-fuzzers: $name: /"
    # The largest input of the corpus after the run (the seeds and what the run added), beside
    # the largest seed: how far the run reached.
    echo "run-fuzzers: $name: largest input $(largest "$scratch/$name") bytes" \
        "(largest seed $(largest "$repo/tests/fuzz/corpus/$name") bytes)"
done
exit $failed
