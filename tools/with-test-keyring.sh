#!/usr/bin/env bash
# Runs a command with an unlocked, throw-away gnome-keyring on the current D-Bus session,
# and stops that keyring afterwards (only the one started here). Meant to run under
# dbus-run-session.
set -uo pipefail
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
export XDG_RUNTIME_DIR="$runtime_dir"
# --login creates and unlocks the default collection, so no prompt is ever shown.
printf 'test-pass' | gnome-keyring-daemon --foreground --login --components=secrets >/dev/null 2>&1 &
keyring_pid=$!
for _ in $(seq 1 100); do
    [ -S "$runtime_dir/keyring/control" ] && break
    sleep 0.1
done
eval "$(gnome-keyring-daemon --start --components=secrets 2>/dev/null)"
"$@"
status=$?
kill "$keyring_pid" 2>/dev/null
wait "$keyring_pid" 2>/dev/null
rm -rf "$runtime_dir"
exit $status
