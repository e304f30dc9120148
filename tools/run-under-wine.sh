#!/usr/bin/env bash
# Runs one Windows console program under Wine, headless, in a Wine prefix of its own. Without
# --prefix the prefix is a new temporary folder (wineboot makes it in about 20 s), removed
# afterwards whatever the outcome; with --prefix the first run creates that folder and later
# runs reuse it. Afterwards every Wine process of that prefix is ended, so nothing outlives
# the run.
#
# Usage: run-under-wine.sh --wine <wine64> [--prefix <folder>] <program.exe> [arguments...]
set -euo pipefail

wine=
prefix=
while [ $# -gt 0 ]; do
    case "$1" in
        --wine) wine=$2; shift 2 ;;
        --prefix) prefix=$2; shift 2 ;;
        *) break ;;
    esac
done
if [ -z "$wine" ] || ! [ -x "$wine" ]; then
    echo "Wine not found ('$wine'): install wine64 (tools/setup.sh does)." >&2
    exit 2
fi
[ $# -ge 1 ] || { echo "usage: $0 --wine <wine64> [--prefix <folder>] <program.exe> [arguments...]" >&2; exit 2; }
wineserver="$(dirname "$wine")/wineserver"

temporary=
if [ -z "$prefix" ]; then
    prefix=$(mktemp -d "${TMPDIR:-/tmp}/tavrine-wine.XXXXXX")
    temporary=$prefix
fi
mkdir -p "$prefix"
export WINEPREFIX
WINEPREFIX=$(cd "$prefix" && pwd)
# No debug channels; no offer to install Mono or Gecko (nothing here uses .NET or HTML).
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# No window system: console programs only, and nothing waits for an X server.
unset DISPLAY WAYLAND_DISPLAY

finish() {
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    [ -z "$temporary" ] || rm -rf "$temporary"
}
trap finish EXIT
# A time-out or Ctrl+C still removes the prefix.
trap 'exit 143' TERM INT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    started=$(date +%s)
    "$wine" wineboot --init >/dev/null 2>&1 || true
    "$wineserver" -w
    [ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot could not create the prefix $WINEPREFIX" >&2; exit 2; }
    echo "Wine prefix created in $(($(date +%s) - started)) s: $WINEPREFIX"
fi

status=0
"$wine" "$@" || status=$?
exit "$status"
