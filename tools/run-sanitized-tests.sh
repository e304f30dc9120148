#!/usr/bin/env bash
# Builds the tests of the tunnel's lifecycle with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs them there (inside the caller's D-Bus session and keyring, see
# tools/run-tests.sh). Every sanitizer report fails the run, also one from a child process whose
# output no test reads (an application a test starts as a second program): reports go to files in
# build-asan/sanitizer-reports/, which must stay empty.
#
# Only the test areas that drive the lifecycle, its races and quitting are built, and of the
# build only what their tests need: a second build of everything would not fit the CI's time on
# two cores. TAVRINE_SANITIZED_AREAS chooses other areas (semicolon-separated); set empty, it
# builds and runs the whole suite.
#
# Left out here, because they check the plain build or measure it rather than run our code:
# the QML ahead-of-time compilation (the engine compiles the same files at run time), the
# Windows checks and builds (label windows), the package tests and the benchmarks.
#
# Usage: run-sanitized-tests.sh [extra ctest arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TAVRINE_ASAN_BUILD_DIR:-"$root/build-asan"}
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all"
areas=${TAVRINE_SANITIZED_AREAS-driver;controller;account;platform}
# Tests that check the plain build or measure it (see above), and the Windows build, which
# shares nothing with this one but the sources.
left_out=(-LE 'packaging|benchmark|windows')

source "$root/tools/compiler-cache.sh"
# -O1 and line tables only: fast enough to run the suite, enough for a readable stack. A unity
# build (one compiler run per batch of files) halves the CPU time of this second build.
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
    -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g1 -fno-omit-frame-pointer $sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="$sanitizers" \
    -DTAVRINE_QML_CACHEGEN=OFF -DCMAKE_UNITY_BUILD=ON -DTAVRINE_TEST_AREAS="$areas" >/dev/null
if [ -n "$areas" ]; then
    # Each test is the program of the same name; building those targets brings in what they
    # need (the library, the stand-in client) and leaves out the app, the sandbox and the rest.
    mapfile -t tests < <(ctest --test-dir "$build_dir" -N "${left_out[@]}" | sed -n 's/^ *Test *#[0-9]*: //p')
    cmake --build "$build_dir" -j "$(nproc)" --target "${tests[@]}"
else
    cmake --build "$build_dir" -j "$(nproc)"
fi

reports="$build_dir/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:log_path=$reports/asan:strip_path_prefix=$root/"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan:strip_path_prefix=$root/"
export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0"

status=0
ctest --test-dir "$build_dir" --output-on-failure --timeout 900 -j "$(nproc)" \
    "${left_out[@]}" "$@" || status=$?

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
