#!/bin/sh
# Runs a test program on a desktop a screen reader could use, made for it alone: an X server
# (Xvfb), a D-Bus session bus of its own with the AT-SPI accessibility bus beside it
# (at-spi2-core), and Qt told to expose its windows there. Everything it starts is stopped and
# its folder removed when the program ends, also when it fails or is killed.
#
# Without one of the tools (xvfb, dbus, at-spi2-core, xdotool, the system Python's
# python3-pyatspi; tools/setup.sh installs them) it says which is missing and exits with 77,
# which ctest reports as a skip.
#
# Usage: with-accessibility-desktop.sh <program> [arguments...]
set -eu

skip() {
    echo "SKIPPED: $1 (tools/setup.sh installs it)" >&2
    exit 77
}
command -v Xvfb >/dev/null 2>&1 || skip "no Xvfb (package xvfb)"
command -v dbus-daemon >/dev/null 2>&1 || skip "no dbus-daemon (package dbus)"
command -v xdotool >/dev/null 2>&1 || skip "no xdotool (package xdotool)"
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || skip "no $launcher (package at-spi2-core)"
# Debian's python3-pyatspi belongs to the system's Python, whatever python3 is first on PATH.
[ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import pyatspi' 2>/dev/null \
    || skip "no pyatspi for /usr/bin/python3 (package python3-pyatspi)"

work=$(mktemp -d)
pids=""
cleanup() {
    for pid in $pids; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $pids; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# Each service says where it listens; none is given more than this to say it.
wait_for_file() {
    tries=0
    while [ ! -s "$1" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || { echo "$2 did not start" >&2; exit 1; }
        sleep 0.1
    done
}

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids="$pids $!"
wait_for_file "$work/display" "Xvfb"
DISPLAY=":$(cat "$work/display")"
export DISPLAY

dbus-daemon --session --nofork --address="unix:path=$work/bus" --print-address=3 3>"$work/address" &
pids="$pids $!"
wait_for_file "$work/address" "The session bus"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/address")
export DBUS_SESSION_BUS_ADDRESS

"$launcher" --launch-immediately 2>"$work/at-spi.log" &
pids="$pids $!"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_QPA_PLATFORM=xcb
export TAVRINE_ATSPI_PYTHON=/usr/bin/python3
"$@" &
program=$!
pids="$program $pids"
status=0
wait "$program" || status=$?
pids=${pids#"$program "}
exit "$status"
