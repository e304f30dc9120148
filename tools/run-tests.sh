#!/usr/bin/env bash
# Installs, builds and runs the whole test suite headless through ctest. The keychain
# tests need a Secret Service: the suite runs inside its own D-Bus session with an
# unlocked gnome-keyring, both gone when it ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TAVRINE_BUILD_DIR:-"$root/build"}
"$root/tools/setup.sh"

export QT_QPA_PLATFORM=offscreen
exec dbus-run-session -- "$root/tools/with-test-keyring.sh" \
    ctest --test-dir "$build_dir" --output-on-failure --timeout 600 -j "$(nproc)" "$@"
