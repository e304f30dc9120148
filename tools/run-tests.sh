#!/usr/bin/env bash
# Installs, builds and runs the whole test suite headless: the plain suite through ctest, the
# tests of the tunnel's lifecycle built with AddressSanitizer and UndefinedBehaviorSanitizer
# (tools/run-sanitized-tests.sh), then the fuzz targets for a few seconds each
# (tools/run-fuzz.sh). The keychain tests need a Secret Service: each suite runs inside its own
# D-Bus session with an unlocked gnome-keyring, both gone when it ends. Arguments go to the
# ctest runs.
#
# TAVRINE_SANITIZED=0 and TAVRINE_FUZZ=0 leave those passes out (for a quick local run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TAVRINE_BUILD_DIR:-"$root/build"}
"$root/tools/setup.sh"
source "$root/tools/compiler-cache.sh"

export QT_QPA_PLATFORM=offscreen
if ! "$root/tools/windows-toolchain/prefix.sh" >/dev/null 2>&1; then
    echo "The Windows build tests need the Windows toolchain, which is not built here: run tools/windows-toolchain/build.sh first (once, about two hours on 2 cores). Until then they are skipped."
fi
failed=()
step() {
    local name=$1
    shift
    local started=$SECONDS
    echo "=== $name"
    if "$@"; then
        echo "=== $name: passed in $((SECONDS - started)) s"
    else
        echo "=== $name: FAILED after $((SECONDS - started)) s"
        failed+=("$name")
    fi
}

step "test suite" dbus-run-session -- "$root/tools/with-test-keyring.sh" \
    ctest --test-dir "$build_dir" --output-on-failure --timeout 600 -j "$(nproc)" "$@"
if [ "${TAVRINE_SANITIZED:-1}" != 0 ]; then
    step "test suite under sanitizers" dbus-run-session -- "$root/tools/with-test-keyring.sh" \
        "$root/tools/run-sanitized-tests.sh" "$@"
fi
if [ "${TAVRINE_FUZZ:-1}" != 0 ]; then
    step "fuzzing" "$root/tools/run-fuzz.sh"
fi

if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed: ${failed[*]}" >&2
    exit 1
fi
echo "All passes green."
