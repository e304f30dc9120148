#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang into build-fuzz/ and runs each for a
# bounded time from its committed seed corpus, two at a time. A crash, a sanitizer report or an
# uncaught exception fails the run; the input that caused it is left in build-fuzz/artifacts/
# and belongs, as a table row, in the reader's unit test. New inputs the fuzzer finds go to a
# scratch folder, never into the committed corpus.
#
# Usage: run-fuzz.sh [seconds per target]   (default 8, or TAVRINE_FUZZ_SECONDS)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TAVRINE_FUZZ_BUILD_DIR:-"$root/build-fuzz"}
seconds=${1:-${TAVRINE_FUZZ_SECONDS:-8}}
jobs=$(nproc)

source "$root/tools/compiler-cache.sh"
CC=clang-14 CXX=clang++-14 cmake -S "$root/tests/fuzz" -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" -j "$jobs"

artifacts="$build_dir/artifacts"
logs="$build_dir/logs"
rm -rf "$artifacts" "$logs"
mkdir -p "$artifacts" "$logs"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One target: its own scratch corpus first (where libFuzzer writes), the committed seeds second.
run_target() {
    local name=$1
    mkdir -p "$scratch/$name"
    if "$build_dir/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$artifacts/$name-" -print_final_stats=1 -print_funcs=0 \
        "$scratch/$name" "$root/tests/fuzz/$name/corpus" >"$logs/$name.log" 2>&1; then
        echo "fuzz $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$') runs, no fault"
    else
        echo "fuzz $name: FAULT (input in $artifacts)"
        tail -n 60 "$logs/$name.log"
        return 1
    fi
}
export -f run_target
export build_dir seconds artifacts logs scratch root

targets=()
for corpus in "$root"/tests/fuzz/*/corpus; do
    targets+=("$(basename "$(dirname "$corpus")")")
done
failed=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target {}' || failed=1
if [ "$failed" -ne 0 ]; then
    echo "fuzzing found faults" >&2
    exit 1
fi
echo "fuzzing: ${#targets[@]} targets, ${seconds} s each, no fault"
