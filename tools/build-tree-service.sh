#!/usr/bin/env bash
# Runs the system service of a build tree as the installed package would, for
# tools/run-sandbox.sh: as root, on the system bus, with the package's D-Bus policy and polkit
# actions in place for as long as it runs. Ends on SIGTERM or SIGINT (sudo passes them on):
# the service stops, whatever tunnel and block it left are lifted, and every file this script
# put in place is removed again. Files a package installed are used as they are and left alone.
#
#   sudo tools/build-tree-service.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:?usage: build-tree-service.sh BUILD_DIR}
[ "$(id -u)" = 0 ] || { echo "build-tree-service.sh: run it as root (sudo)" >&2; exit 1; }

service="$build_dir/src/tavrine-service"
[ -x "$service" ] || { echo "build-tree-service.sh: no $service; build first" >&2; exit 1; }
# Owner-only, and gone at the next boot: the tunnel client's identity of these runs lives here.
state_dir=/run/tavrine-build-service

bus_policy=/etc/dbus-1/system.d/app.tavrine.Service.conf
polkit_actions=/usr/share/polkit-1/actions/app.tavrine.service.policy
placed=()
service_pid=

reload_bus() {
    busctl call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus ReloadConfig >/dev/null 2>&1 || true
}

place() {
    local source=$1 target=$2
    [ -e "$target" ] && return 0
    install -D -m 0644 "$source" "$target"
    placed+=("$target")
}

finish() {
    trap - EXIT INT TERM
    if [ -n "$service_pid" ]; then
        kill -TERM "$service_pid" 2>/dev/null || true
        wait "$service_pid" 2>/dev/null || true
    fi
    # What the service leaves on a stop (the tunnel and its block stay for the next start) ends
    # with this run.
    "$service" --state-dir "$state_dir" --lift-block || true
    rm -rf "$state_dir"
    if [ "${#placed[@]}" -gt 0 ]; then
        rm -f "${placed[@]}"
        reload_bus
    fi
}
trap finish EXIT
trap 'exit 0' INT TERM

place "$root/packaging/linux/app.tavrine.Service.conf" "$bus_policy"
place "$root/packaging/linux/app.tavrine.service.policy" "$polkit_actions"
reload_bus

# In the background, so a signal to this script is taken at once (bash runs traps only
# between commands, and `wait` is one).
"$service" --state-dir "$state_dir" &
service_pid=$!
wait "$service_pid"
