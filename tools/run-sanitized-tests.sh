#!/usr/bin/env bash
# Builds the application and its tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs the suite there (inside the caller's D-Bus session and keyring, see
# tools/run-tests.sh). Every sanitizer report fails the run, also one from a child process whose
# output no test reads (the sandbox, the stand-in tunnel client): reports go to files in
# build-asan/sanitizer-reports/, which must stay empty.
#
# Left out here, because they check the plain build or measure it rather than run our code:
# the QML ahead-of-time compilation (the engine compiles the same files at run time), the
# Windows syntax check, the package tests and the benchmarks.
#
# Usage: run-sanitized-tests.sh [extra ctest arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TAVRINE_ASAN_BUILD_DIR:-"$root/build-asan"}
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all"

source "$root/tools/compiler-cache.sh"
# -O1 and line tables only: fast enough to run the suite, enough for a readable stack.
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
    -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g1 -fno-omit-frame-pointer $sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="$sanitizers" \
    -DTAVRINE_QML_CACHEGEN=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

reports="$build_dir/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:log_path=$reports/asan:strip_path_prefix=$root/"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan:strip_path_prefix=$root/"
export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0"

status=0
ctest --test-dir "$build_dir" --output-on-failure --timeout 900 -j "$(nproc)" \
    -LE 'packaging|benchmark' -E '^windows_syntax_check$' "$@" || status=$?

shopt -s nullglob
found=("$reports"/*)
if [ ${#found[@]} -gt 0 ]; then
    echo "Sanitizer reports (${#found[@]}):"
    for report in "${found[@]}"; do
        echo "=== $(basename "$report")"
        cat "$report"
    done
    status=1
fi
exit "$status"
